#include "saving/save_helper_process.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "game/host.h"

namespace {

// Where the system gives no descriptor for a child, the window checks on it
// this often; a save takes milliseconds, or the helper's lock limit at most.
constexpr uint32_t kCheckIntervalMs = 20;

class SpawnAttributes {
public:
    SpawnAttributes() {
        ::posix_spawnattr_init(&attributes_);
        sigset_t all;
        sigset_t none;
        sigfillset(&all);
        sigemptyset(&none);
        ::posix_spawnattr_setsigdefault(&attributes_, &all);
        ::posix_spawnattr_setsigmask(&attributes_, &none);
        ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    const posix_spawnattr_t* get() const { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
};

// The child's exit status; kSaveHelperNotSaved when it ended by a signal or
// cannot be told.
int waitForExit(Host& host, pid_t child) {
    // Called directly: the C library's own declaration lacks C linkage here.
    const int childDescriptor = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    int exitStatus = kSaveHelperNotSaved;
    for (;;) {
        int waitStatus = 0;
        const pid_t ended = ::waitpid(child, &waitStatus, WNOHANG);
        if (ended == child) {
            if (WIFEXITED(waitStatus)) exitStatus = WEXITSTATUS(waitStatus);
            break;
        }
        if (ended < 0 && errno != EINTR) break;
        host.dispatchPendingEvents();
        if (childDescriptor >= 0)
            host.waitForReadable(childDescriptor);
        else
            host.waitForEvents(host.tickCount() + kCheckIntervalMs);
    }
    if (childDescriptor >= 0) ::close(childDescriptor);
    return exitStatus;
}

}  // namespace

bool saveThroughHelper(Host& host, const std::string& helperPath, const SaveRequest& request) {
    std::vector<std::string> arguments = saveHelperArguments(request);
    arguments.insert(arguments.begin(), helperPath);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    char* noEnvironment[] = {nullptr};

    // Started by a program that ignores SIGCHLD, the game would have its
    // children reaped unseen, and the helper's exit status with them.
    struct sigaction childEnded {};
    if (::sigaction(SIGCHLD, nullptr, &childEnded) == 0 &&
        (childEnded.sa_handler == SIG_IGN || (childEnded.sa_flags & SA_NOCLDWAIT) != 0))
        ::signal(SIGCHLD, SIG_DFL);

    const SpawnAttributes attributes;
    pid_t child = 0;
    if (::posix_spawn(&child, helperPath.c_str(), nullptr, attributes.get(), argv.data(), noEnvironment) != 0)
        return false;
    if (const auto failure = failureFromSaveHelperStatus(waitForExit(host, child))) throw *failure;
    return true;
}
