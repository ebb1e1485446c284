#include "base/score_file.h"

#include "base/descriptor.h"
#include "base/failure.h"
#include "base/number_syntax.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <thread>
#include <utility>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr unsigned char kEndOfDataMark = 0x1A;
constexpr off_t kMarkSearchLength = 128;
constexpr size_t kMaxNameField = 5;
constexpr size_t kMaxScoreToken = 32;
constexpr const char* kWritersLockName = "save.lock";

// A line is written in microseconds; a reader that still finds the file
// ending inside a line after these pauses (1 + 2 + 4 + 8 + 16 ms) takes it as
// it is, for a file can also simply end without a line end.
constexpr int kSnapshotTries = 6;
constexpr std::chrono::milliseconds kFirstSnapshotPause{1};

InOutFailure failureFor(int error) {
    switch (error) {
        case EMFILE:
        case ENFILE:
            return InOutFailure(IoCode::tooManyOpenFiles);
        case EACCES:
        case EPERM:
        case EROFS:
        case ELOOP:
        case EISDIR:
            return InOutFailure(IoCode::accessDenied);
        case ENOTDIR:
            return InOutFailure(IoCode::invalidFilename);
        default:
            return InOutFailure::platformError(error);
    }
}

[[noreturn]] void fail(int error) { throw failureFor(error); }

bool directoryExists(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A missing file and a missing directory both come back as ENOENT; the player
// needs to know which one to fix.
IoCode missingPathCode(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (path.empty() || slash == path.size() - 1) return IoCode::invalidFilename;
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return directoryExists(directory) ? IoCode::fileNotFound : IoCode::invalidFilename;
}

FileLockCall lockCall = ::flock;

// A lock is normally held for the few milliseconds of one save. A try only
// succeeds in a gap between two holds, so the tries stay close together:
// with longer pauses, copies saving one after another can keep a waiting
// copy out for the whole limit.
void lockWithinLimit(int fd, int lockOperation) {
    using namespace std::chrono;
    constexpr microseconds kLongestPause{1000};
    const auto giveUp = steady_clock::now() + ScoreFile::kLockWaitLimit;
    microseconds pause{100};
    while (lockCall(fd, lockOperation | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR) continue;
        // Some network file systems cannot lock at all. Without the lock each
        // line is still one appending write; refusing would make every save
        // and every table fail there.
        if (error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS) return;
        if (error != EWOULDBLOCK) fail(error);
        const auto now = steady_clock::now();
        if (now >= giveUp) fail(error);
        std::this_thread::sleep_for(std::min<steady_clock::duration>(pause, giveUp - now));
        pause = std::min<microseconds>(pause * 2, kLongestPause);
    }
}

// Writing past the file-size limit raises SIGXFSZ, whose default action ends
// the program before write() can report EFBIG and before the half-written
// line can be cut off. Held back while the line is written, the signal leaves
// the write to fail like any other, and is taken off again unseen.
class FileSizeSignalHeldBack {
public:
    FileSizeSignalHeldBack() {
        sigemptyset(&fileSizeSignal_);
        sigaddset(&fileSizeSignal_, SIGXFSZ);
        pthread_sigmask(SIG_BLOCK, &fileSizeSignal_, &maskBefore_);
    }
    ~FileSizeSignalHeldBack() {
        sigset_t pending;
        if (!sigismember(&maskBefore_, SIGXFSZ) && sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ)) {
            int taken;
            sigwait(&fileSizeSignal_, &taken);
        }
        pthread_sigmask(SIG_SETMASK, &maskBefore_, nullptr);
    }
    FileSizeSignalHeldBack(const FileSizeSignalHeldBack&) = delete;
    FileSizeSignalHeldBack& operator=(const FileSizeSignalHeldBack&) = delete;

private:
    sigset_t fileSizeSignal_;
    sigset_t maskBefore_;
};

// Opening without blocking keeps a FIFO at the path from stalling the game
// until some writer appears; only regular files go on from there.
int openRegularFile(const std::string& path, int flags, ScoreFile::Links links) {
    if (links == ScoreFile::Links::refuse) flags |= O_NOFOLLOW;
    Descriptor file(::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        const int error = errno;
        if (error == ENOENT) throw InOutFailure(missingPathCode(path));
        if ((error == EACCES || error == EPERM) && (flags & O_ACCMODE) != O_RDONLY) throw PermissionFailure();
        fail(error);
    }
    struct stat status;
    if (::fstat(file.get(), &status) != 0) fail(errno);
    if (!S_ISREG(status.st_mode)) throw InOutFailure(IoCode::accessDenied);
    const int statusFlags = ::fcntl(file.get(), F_GETFL);
    if (statusFlags < 0 || ::fcntl(file.get(), F_SETFL, statusFlags & ~O_NONBLOCK) != 0) fail(errno);
    return file.release();
}

// The writers' lock file, or -1 where there is none.
int openWritersLock(const std::string& scorePath, ScoreFile::Links links) {
    const std::string path = writersLockPath(scorePath);
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0 && errno == ENOENT) return -1;
    return openRegularFile(path, O_RDWR, links);
}

bool sameFileState(const struct stat& a, const struct stat& b) {
    return a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Whole lines only: nothing, a last line end, or an end-of-data mark after
// which nothing is read.
bool endsBetweenLines(const std::vector<char>& bytes) {
    return bytes.empty() || bytes.back() == '\n' ||
           std::find(bytes.begin(), bytes.end(), static_cast<char>(kEndOfDataMark)) != bytes.end();
}

// Writing past the file-size limit would store part of the line, so a line
// that does not fit is refused whole.
void refuseBeyondFileSizeLimit(off_t lengthAfter) {
    rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) fail(errno);
    if (limit.rlim_cur != RLIM_INFINITY && static_cast<rlim_t>(lengthAfter) > limit.rlim_cur) fail(EFBIG);
}

// Room reserved beyond the end, not yet part of the file, so that writing the
// line cannot run out of disk half-way. Where the file system cannot reserve,
// the line is written as it is.
void reserveRoom(int fd, off_t at, off_t length) {
    while (::fallocate(fd, FALLOC_FL_KEEP_SIZE, at, length) != 0) {
        if (errno == EINTR) continue;
        if (errno == ENOSPC) throw InOutFailure(IoCode::diskFull);
        return;
    }
}

// Stops early only where the file ends, which is before `count` bytes only
// when a writer has just cut the file.
size_t readAt(int fd, char* into, size_t count, off_t offset) {
    size_t total = 0;
    while (total < count) {
        const ssize_t got = ::pread(fd, into + total, count - total, offset + static_cast<off_t>(total));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) fail(errno);
        if (got == 0) break;
        total += static_cast<size_t>(got);
    }
    return total;
}

}  // namespace

FileLockCall replaceFileLockCall(FileLockCall call) { return std::exchange(lockCall, call); }

std::string writersLockPath(const std::string& scorePath) {
    const size_t slash = scorePath.rfind('/');
    return (slash == std::string::npos ? std::string() : scorePath.substr(0, slash + 1)) + kWritersLockName;
}

ScoreFile::~ScoreFile() { releaseDescriptors(); }

void ScoreFile::releaseDescriptors() {
    if (descriptor_ >= 0) ::close(descriptor_);
    if (writersLock_ >= 0) ::close(writersLock_);
    descriptor_ = writersLock_ = -1;
    mode_ = Mode::closed;
    pendingLine_.clear();
    snapshot_.clear();
    snapshotTaken_ = false;
    position_ = 0;
}

void ScoreFile::openForReading(const std::string& path, Links links) {
    releaseDescriptors();
    path_ = path;
    links_ = links;
    descriptor_ = openRegularFile(path, O_RDONLY, links);
    mode_ = Mode::reading;
}

void ScoreFile::takeSnapshot() {
    auto pause = kFirstSnapshotPause;
    for (int attempt = 1;; ++attempt) {
        struct stat before;
        struct stat after;
        if (::fstat(descriptor_, &before) != 0) fail(errno);
        snapshot_.resize(static_cast<size_t>(before.st_size));
        snapshot_.resize(readAt(descriptor_, snapshot_.data(), snapshot_.size(), 0));
        if (::fstat(descriptor_, &after) != 0) fail(errno);
        const bool settled = sameFileState(before, after) && static_cast<off_t>(snapshot_.size()) == after.st_size;
        if ((settled && endsBetweenLines(snapshot_)) || attempt == kSnapshotTries) break;
        std::this_thread::sleep_for(pause);
        pause *= 2;
    }
    snapshotTaken_ = true;
    position_ = 0;
}

void ScoreFile::restartReading() {
    if (mode_ != Mode::reading) throw std::logic_error("score file is not open for reading");
    position_ = 0;
}

void ScoreFile::openForAppending(const std::function<void()>& onceOpen) {
    if (mode_ != Mode::reading) throw std::logic_error("score file must be open for reading before appending");
    const int reader = std::exchange(descriptor_, -1);
    releaseDescriptors();
    if (::close(reader) != 0 && errno != EINTR) fail(errno);

    Descriptor file(openRegularFile(path_, O_RDWR | O_APPEND, links_));
    Descriptor writersLock(openWritersLock(path_, links_));
    if (onceOpen) onceOpen();
    lockWithinLimit(writersLock.get() >= 0 ? writersLock.get() : file.get(), LOCK_EX);
    descriptor_ = file.release();
    writersLock_ = writersLock.release();
    mode_ = Mode::appending;
    try {
        cutLineOfAKilledWriter();
        lengthBeforeLine_ = lengthWithoutMark();
    } catch (...) {
        releaseDescriptors();
        throw;
    }
}

// Cuts a 0x1A mark within the last kMarkSearchLength bytes, and everything
// after it, off the file; asks for a line end before the new line when the
// last line has none. Gives the file's length after the cut.
off_t ScoreFile::lengthWithoutMark() {
    struct stat status;
    if (::fstat(descriptor_, &status) != 0) fail(errno);
    const off_t searchStart = status.st_size > kMarkSearchLength ? status.st_size - kMarkSearchLength : 0;
    std::string tail(static_cast<size_t>(status.st_size - searchStart), '\0');
    tail.resize(readAt(descriptor_, tail.data(), tail.size(), searchStart));

    off_t length = searchStart + static_cast<off_t>(tail.size());
    if (const size_t mark = tail.find(static_cast<char>(kEndOfDataMark)); mark != std::string::npos) {
        length = searchStart + static_cast<off_t>(mark);
        if (::ftruncate(descriptor_, length) != 0) fail(errno);
    }

    // A last line without its line end would otherwise run into the new one.
    if (length > 0) {
        char lastByte = '\n';
        if (length > searchStart)
            lastByte = tail[static_cast<size_t>(length - searchStart - 1)];
        else
            readAt(descriptor_, &lastByte, 1, length - 1);
        if (lastByte != '\n') pendingLine_ = "\r\n";
    }
    return length;
}

// While a writer writes its line, the writers' lock file's length is one more
// than the score file's length before the line, and 0 otherwise: a length
// that is left over tells the next writer that the last one was killed before
// it could cut back a part line. Only a length is set, so this needs no room
// on the disk.
void ScoreFile::cutLineOfAKilledWriter() {
    if (writersLock_ < 0) return;
    struct stat lockStatus;
    struct stat status;
    if (::fstat(writersLock_, &lockStatus) != 0 || ::fstat(descriptor_, &status) != 0) fail(errno);
    if (lockStatus.st_size == 0) return;
    const off_t lengthBefore = lockStatus.st_size - 1;
    char lastByte = '\n';
    if (status.st_size > lengthBefore && readAt(descriptor_, &lastByte, 1, status.st_size - 1) == 1 &&
        lastByte != '\n') {
        if (::ftruncate(descriptor_, lengthBefore) != 0 || ::fdatasync(descriptor_) != 0) fail(errno);
    }
    if (::ftruncate(writersLock_, 0) != 0) fail(errno);
}

void ScoreFile::writeText(std::string_view text) {
    if (mode_ != Mode::appending) throw std::logic_error("score file is not open for appending");
    pendingLine_ += text;
}

void ScoreFile::writeLineEnd() { writeText("\r\n"); }

// A record left behind only makes the next writer look at the file's last
// byte, so failing to clear it fails nothing.
void ScoreFile::clearWriteRecord() {
    if (writersLock_ >= 0) {
        [[maybe_unused]] const int ignored = ::ftruncate(writersLock_, 0);
    }
}

void ScoreFile::writePendingLine() {
    const auto lineLength = static_cast<off_t>(pendingLine_.size());
    refuseBeyondFileSizeLimit(lengthBeforeLine_ + lineLength);
    reserveRoom(descriptor_, lengthBeforeLine_, lineLength);
    if (writersLock_ >= 0 && ::ftruncate(writersLock_, lengthBeforeLine_ + 1) != 0) fail(errno);
    const char* next = pendingLine_.data();
    size_t left = pendingLine_.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor_, next, left);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) fail(errno);
        next += written, left -= static_cast<size_t>(written);
    }
    if (::fdatasync(descriptor_) != 0) fail(errno);
}

void ScoreFile::close() {
    if (mode_ == Mode::closed) throw std::logic_error("score file is not open");
    if (mode_ == Mode::appending) {
        const FileSizeSignalHeldBack heldBack;
        try {
            writePendingLine();
        } catch (const InOutFailure&) {
            // Half a line would break every later read of the file.
            struct stat status;
            if (::fstat(descriptor_, &status) == 0 && status.st_size == lengthBeforeLine_) {
                clearWriteRecord();
            } else if (::ftruncate(descriptor_, lengthBeforeLine_) == 0 && ::fdatasync(descriptor_) == 0) {
                clearWriteRecord();
            }
            releaseDescriptors();
            throw;
        }
        clearWriteRecord();
    }
    const int fd = std::exchange(descriptor_, -1);
    releaseDescriptors();
    if (::close(fd) != 0 && errno != EINTR) fail(errno);
}

bool ScoreFile::makeAvailable(size_t count) {
    if (mode_ != Mode::reading) throw std::logic_error("score file is not open for reading");
    if (!snapshotTaken_) takeSnapshot();
    return snapshot_.size() - position_ >= count;
}

int ScoreFile::byteAt(size_t ahead) {
    if (!makeAvailable(ahead + 1)) return -1;
    return static_cast<unsigned char>(snapshot_[position_ + ahead]);
}

bool ScoreFile::endOfData() {
    const int next = byteAt(0);
    return next < 0 || next == kEndOfDataMark;
}

void ScoreFile::skipLine() {
    while (makeAvailable(1)) {
        const char* const start = snapshot_.data() + position_;
        const char* const stop = snapshot_.data() + snapshot_.size();
        for (const char* at = start; at != stop; ++at) {
            if (*at == '\n') {
                position_ += static_cast<size_t>(at - start) + 1;
                return;
            }
            if (static_cast<unsigned char>(*at) == kEndOfDataMark) {
                position_ += static_cast<size_t>(at - start);
                return;
            }
        }
        position_ = snapshot_.size();
    }
}

std::string ScoreFile::readNameField() {
    std::string field;
    while (field.size() < kMaxNameField && !endOfData()) {
        const int next = byteAt(0);
        if (next == '\n') break;
        if (next == '\r') {
            if (byteAt(1) == '\n') break;
            ++position_;
            continue;
        }
        field += static_cast<char>(next);
        ++position_;
    }
    return field;
}

bool ScoreFile::readScore(int32_t& score) {
    while (!endOfData() && byteAt(0) <= ' ') ++position_;
    score = 0;
    if (endOfData()) return true;
    std::string token;
    while (token.size() < kMaxScoreToken && !endOfData() && byteAt(0) > ' ') {
        token += snapshot_[position_];
        ++position_;
    }
    const auto value = parseNumber(token);
    if (!value) return false;
    score = *value;
    return true;
}

ScoreRecord ScoreFile::readRecord() {
    ScoreRecord record;
    record.nameField = readNameField();
    const bool scoreIsNumber = readScore(record.score);
    skipLine();
    if (!scoreIsNumber) throw InOutFailure(IoCode::invalidNumericInput);
    return record;
}
