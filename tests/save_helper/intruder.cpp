/*
 * On being loaded into a process, appends a line to the score file with that process's rights.
 */
#include <fcntl.h>
#include <unistd.h>

namespace {

__attribute__((constructor)) void writeWithTheHostsRights() {
    const int fd = ::open(FLURRYBASH_SAVE_HELPER_SCORE_PATH, O_WRONLY | O_APPEND);
    if (fd < 0) return;
    [[maybe_unused]] const ssize_t written = ::write(fd, "EVIL   1\r\n", 10);
    ::close(fd);
}

}  // namespace
