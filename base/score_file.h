#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// One score line read back from the score file.
struct ScoreRecord {
    std::string nameField;  // up to five Latin-1 bytes, trailing spaces kept
    int32_t score = 0;

    bool operator==(const ScoreRecord&) const = default;
};

// The score file save.txt as a text file of score lines, over POSIX files.
//
// Every step either succeeds or throws InOutFailure: fileNotFound, its
// directory missing invalidFilename, tooManyOpenFiles, accessDenied for no
// right or no regular file, invalidNumericInput for a score that is not a
// number, diskFull when the disk has no room for a line, otherwise the
// platform's error number. Opening for appending without the right to write
// throws the PermissionFailure kind of accessDenied. The file is never
// created.
//
// Anyone who may read save.txt may also lock it, so nothing here waits on a
// lock of save.txt itself. Writers take turns on the writers' lock file
// save.lock beside it, which only those who may write the scores can open;
// where it is missing (a folder made by an older install) they take turns on
// save.txt as before. A writer waits at most kLockWaitLimit for another to
// let go, then fails with the platform's EWOULDBLOCK ("I/O error 11"); where
// the file system has no locks at all, it writes without one.
//
// Readers take no lock. A reader reads the whole file at once and reads it
// again, a few times at most, while it ends inside a line or changed while it
// was read, so that a line being written is seen whole or not at all.
//
// An appended line is written by close() in one piece and made durable before
// close() returns. Before writing, the line must fit under the file-size limit
// (else EFBIG, "I/O error 27") and its room on the disk is reserved where the
// file system can; if writing fails all the same, none of it stays, and a
// writer that was killed mid-line has its part line cut off by the next one.
// Destroying an open ScoreFile closes it and drops a line that was not yet
// written.
class ScoreFile {
public:
    // Whether a symbolic link standing at the path is followed.
    enum class Links { follow, refuse };

    // Long enough for any save of another copy of the game, short enough
    // that the window is not taken for dead.
    static constexpr std::chrono::milliseconds kLockWaitLimit{2000};

    ScoreFile() = default;
    ~ScoreFile();
    ScoreFile(const ScoreFile&) = delete;
    ScoreFile& operator=(const ScoreFile&) = delete;

    // Binds the file to `path` and opens it at its first byte. With
    // Links::refuse, a link at the path fails both opens with code 5.
    void openForReading(const std::string& path, Links links = Links::follow);

    // Goes back to the first byte without giving up the lock.
    void restartReading();

    // Only after openForReading: reopens the bound file for writing at its
    // end. `onceOpen`, when given, runs as soon as the file and the writers'
    // lock are open, before anything is locked or written. A 0x1A mark within
    // the last 128 bytes is cut off together with everything after it, and
    // when what is left does not end with a line end, one is written first so
    // the new line stands on its own.
    void openForAppending(const std::function<void()>& onceOpen = {});

    // Collected, and written when the file is closed.
    void writeText(std::string_view text);
    void writeLineEnd();

    // True when no byte is left or the next byte is the mark 0x1A.
    bool endOfData();

    // Moves past the next LF, or to the end of data.
    void skipLine();

    // Reads a name field and a score token, then skips the rest of the line
    // the token stood on. At end of data the record is empty with score 0.
    ScoreRecord readRecord();

    void close();

private:
    enum class Mode { closed, reading, appending };

    bool makeAvailable(size_t count);
    void takeSnapshot();
    int byteAt(size_t ahead);
    std::string readNameField();
    bool readScore(int32_t& score);
    void cutLineOfAKilledWriter();
    off_t lengthWithoutMark();
    void writePendingLine();
    void clearWriteRecord();
    void releaseDescriptors();

    Mode mode_ = Mode::closed;
    int descriptor_ = -1;
    int writersLock_ = -1;  // save.lock, or -1 where the lock is on save.txt
    std::string path_;
    Links links_ = Links::follow;

    // The whole file as read once, when reading first needs a byte.
    std::vector<char> snapshot_;
    bool snapshotTaken_ = false;
    size_t position_ = 0;

    std::string pendingLine_;
    off_t lengthBeforeLine_ = 0;
};

// The writers' lock file that stands beside the score file at `scorePath`.
std::string writersLockPath(const std::string& scorePath);

// The call that locks the score file, flock() unless replaced. Tests replace
// it to play file systems without locks; gives back the call it replaced.
using FileLockCall = int (*)(int descriptor, int operation);
FileLockCall replaceFileLockCall(FileLockCall call);
