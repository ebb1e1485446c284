// The save helper. Installed set-group-ID games, it appends one score line to
// the shared score file for a player who may not write that file. Whoever
// starts it chooses its arguments, environment, descriptors, signal state,
// timers and limits, so it sets aside everything it did not choose itself
// before it touches the file, accepts only a line the game itself could
// write, and gives up the group as soon as the files are open.
#include "base/save_helper_rules.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <string_view>
#include <sys/prctl.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace {

// Explicitly, whatever the system's setting: a player who could attach to
// the helper or read its memory would hold its right, and after the group is
// given up, its descriptors that write the score file.
bool madeUndumpable() { return ::prctl(PR_SET_DUMPABLE, 0) == 0 && ::prctl(PR_GET_DUMPABLE) == 0; }

// An interval timer survives exec; its signal would end the helper at a
// moment of the caller's choosing, in the middle of a line.
bool intervalTimersCancelled() {
    const itimerval none{};
    for (const int timer : {ITIMER_REAL, ITIMER_VIRTUAL, ITIMER_PROF})
        if (::setitimer(timer, &none, nullptr) != 0) return false;
    return true;
}

// A closed 0, 1 or 2 would be the number open() hands out next, and the score
// file would then stand where a runtime writes its diagnostics.
bool openMissingStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0) continue;
        if (::open("/dev/null", O_RDWR) != fd) return false;
    }
    return true;
}

// An ignored SIGXFSZ would hide nothing, but a handler, a blocked signal or an
// inherited disposition is the caller's, not this program's.
void resetSignals() {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &byDefault, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Once the score file and the writers' lock are open, their descriptors are
// all the right the helper needs: the group goes, real, effective and saved.
// Changing the group makes the process dumpable again where the system says
// so, hence the second call.
void giveUpGroup() {
    const gid_t player = ::getgid();
    gid_t real, effective, saved;
    if (::setresgid(player, player, player) != 0 || ::getresgid(&real, &effective, &saved) != 0 || real != player ||
        effective != player || saved != player || !madeUndumpable())
        throw std::runtime_error("could not give up the group");
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!madeUndumpable() || !intervalTimersCancelled()) return kSaveHelperNotSaved;
    // Set-group-ID is all it is meant to hold; as set-user-ID it would hold
    // the files of its owner.
    if (::geteuid() != ::getuid()) return kSaveHelperNotSaved;
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const auto request = saveRequestFromArguments(arguments);
    if (!request) return kSaveHelperNotSaved;

    if (!openMissingStandardDescriptors()) return kSaveHelperNotSaved;
    ::clearenv();
    resetSignals();
    ::closefrom(3);
    return saveAsHelper(FLURRYBASH_SAVE_HELPER_SCORE_PATH, *request, giveUpGroup);
}
