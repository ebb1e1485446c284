#include "base/score_file.h"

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
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr unsigned char kEndOfDataMark = 0x1A;
constexpr size_t kReadBlockSize = 1 << 16;
constexpr off_t kMarkSearchLength = 128;
constexpr size_t kMaxNameField = 5;
constexpr size_t kMaxScoreToken = 32;
constexpr int kInvalidNumericInput = 106;
constexpr int kFileNotFound = 2;
constexpr int kInvalidFilename = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;

InOutFailure failureFor(int error) {
    switch (error) {
        case EMFILE:
        case ENFILE:
            return InOutFailure(kTooManyOpenFiles);
        case EACCES:
        case EPERM:
        case EROFS:
        case ELOOP:
        case EISDIR:
            return InOutFailure(kAccessDenied);
        case ENOTDIR:
            return InOutFailure(kInvalidFilename);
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
int missingPathCode(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (path.empty() || slash == path.size() - 1) return kInvalidFilename;
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return directoryExists(directory) ? kFileNotFound : kInvalidFilename;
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

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Opening without blocking keeps a FIFO at the path from stalling the game
// until some writer appears; only regular files go on from there.
int openRegularFile(const std::string& path, int flags, int lockOperation, ScoreFile::Links links) {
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
    if (!S_ISREG(status.st_mode)) throw InOutFailure(kAccessDenied);
    const int statusFlags = ::fcntl(file.get(), F_GETFL);
    if (statusFlags < 0 || ::fcntl(file.get(), F_SETFL, statusFlags & ~O_NONBLOCK) != 0) fail(errno);
    lockWithinLimit(file.get(), lockOperation);
    return file.release();
}

// Stops early only where the file ends, which is before `count` bytes only
// when a program that ignores the lock has just cut the file.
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

ScoreFile::~ScoreFile() { releaseDescriptor(); }

void ScoreFile::releaseDescriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
    mode_ = Mode::closed;
    pendingLine_.clear();
    position_ = available_ = 0;
}

void ScoreFile::openForReading(const std::string& path, Links links) {
    releaseDescriptor();
    path_ = path;
    links_ = links;
    descriptor_ = openRegularFile(path, O_RDONLY, LOCK_SH, links);
    mode_ = Mode::reading;
    buffer_.resize(kReadBlockSize);
    position_ = available_ = 0;
    noByteLeft_ = false;
}

void ScoreFile::restartReading() {
    if (mode_ != Mode::reading) throw std::logic_error("score file is not open for reading");
    if (::lseek(descriptor_, 0, SEEK_SET) < 0) fail(errno);
    position_ = available_ = 0;
    noByteLeft_ = false;
}

void ScoreFile::openForAppending() {
    if (mode_ != Mode::reading) throw std::logic_error("score file must be open for reading before appending");
    const int reader = std::exchange(descriptor_, -1);
    mode_ = Mode::closed;
    position_ = available_ = 0;
    if (::close(reader) != 0 && errno != EINTR) fail(errno);

    Descriptor file(openRegularFile(path_, O_RDWR | O_APPEND, LOCK_EX, links_));
    struct stat status;
    if (::fstat(file.get(), &status) != 0) fail(errno);

    const off_t searchStart = status.st_size > kMarkSearchLength ? status.st_size - kMarkSearchLength : 0;
    std::string tail(static_cast<size_t>(status.st_size - searchStart), '\0');
    tail.resize(readAt(file.get(), tail.data(), tail.size(), searchStart));

    off_t length = searchStart + static_cast<off_t>(tail.size());
    if (const size_t mark = tail.find(static_cast<char>(kEndOfDataMark)); mark != std::string::npos) {
        length = searchStart + static_cast<off_t>(mark);
        if (::ftruncate(file.get(), length) != 0) fail(errno);
    }

    // A last line without its line end would otherwise run into the new one.
    pendingLine_.clear();
    if (length > 0) {
        char lastByte = '\n';
        if (length > searchStart)
            lastByte = tail[static_cast<size_t>(length - searchStart - 1)];
        else
            readAt(file.get(), &lastByte, 1, length - 1);
        if (lastByte != '\n') pendingLine_ = "\r\n";
    }

    lengthBeforeLine_ = length;
    descriptor_ = file.release();
    mode_ = Mode::appending;
}

void ScoreFile::writeText(std::string_view text) {
    if (mode_ != Mode::appending) throw std::logic_error("score file is not open for appending");
    pendingLine_ += text;
}

void ScoreFile::writeLineEnd() { writeText("\r\n"); }

void ScoreFile::writePendingLine() {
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
            if (::ftruncate(descriptor_, lengthBeforeLine_) == 0) ::fdatasync(descriptor_);
            releaseDescriptor();
            throw;
        }
    }
    const int fd = std::exchange(descriptor_, -1);
    mode_ = Mode::closed;
    pendingLine_.clear();
    position_ = available_ = 0;
    if (::close(fd) != 0 && errno != EINTR) fail(errno);
}

bool ScoreFile::makeAvailable(size_t count) {
    if (available_ - position_ >= count) return true;
    if (mode_ != Mode::reading) throw std::logic_error("score file is not open for reading");
    if (noByteLeft_) return false;
    std::copy(buffer_.begin() + static_cast<ptrdiff_t>(position_), buffer_.begin() + static_cast<ptrdiff_t>(available_),
              buffer_.begin());
    available_ -= position_;
    position_ = 0;
    while (available_ < count) {
        const ssize_t got = ::read(descriptor_, buffer_.data() + available_, buffer_.size() - available_);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) fail(errno);
        if (got == 0) {
            // A file that grows while it is read must not make end of data
            // come and go.
            noByteLeft_ = true;
            return false;
        }
        available_ += static_cast<size_t>(got);
    }
    return true;
}

int ScoreFile::byteAt(size_t ahead) {
    if (!makeAvailable(ahead + 1)) return -1;
    return static_cast<unsigned char>(buffer_[position_ + ahead]);
}

bool ScoreFile::endOfData() {
    const int next = byteAt(0);
    return next < 0 || next == kEndOfDataMark;
}

void ScoreFile::skipLine() {
    while (makeAvailable(1)) {
        const char* const start = buffer_.data() + position_;
        const char* const stop = buffer_.data() + available_;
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
        position_ = available_;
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
        token += buffer_[position_];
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
    if (!scoreIsNumber) throw InOutFailure(kInvalidNumericInput);
    return record;
}
