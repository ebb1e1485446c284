// The save helper. Installed set-group-ID games, it appends one score line to
// the shared score file for a player who may not write that file. Whoever
// starts it chooses its arguments, environment, descriptors, signal state and
// limits, so it sets aside everything it did not choose itself before it
// touches the file, and accepts only a line the game itself could write.
#include "base/save_helper_rules.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// A closed 0, 1 or 2 would be the number open() hands out next, and the score
// file would then stand where a runtime writes its diagnostics.
bool standardDescriptorsOpen() {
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

}  // namespace

int main(int argc, char* argv[]) {
    if (!standardDescriptorsOpen()) return kSaveHelperNotSaved;
    ::clearenv();
    resetSignals();
    ::closefrom(3);
    // Set-group-ID is all it is meant to hold; as set-user-ID it would hold
    // the files of its owner.
    if (::geteuid() != ::getuid()) return kSaveHelperNotSaved;

    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const auto request = saveRequestFromArguments(arguments);
    if (!request) return kSaveHelperNotSaved;
    return saveAsHelper(FLURRYBASH_SAVE_HELPER_SCORE_PATH, *request);
}
