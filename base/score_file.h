#pragma once

#include <chrono>
#include <cstdint>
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
// Every step either succeeds or throws InOutFailure with its I/O result code:
// 2 the file is missing, 3 its directory is missing, 4 too many open files,
// 5 access denied or not a regular file, 106 a score that is not a number,
// otherwise the platform's error number. Opening for appending without the
// right to write throws the PermissionFailure kind of code 5. The file is
// never created.
//
// While open for reading the file is under a shared lock, while open for
// appending under an exclusive one, so that copies of the game running at
// once see and write whole lines only. Opening waits at most kLockWaitLimit
// for another program to let go of its lock, then fails with the platform's
// EWOULDBLOCK ("I/O error 11"); where the file system has no locks at all,
// the file is used without one. An appended line is written by close() in
// one piece and made durable before close() returns; if writing it fails,
// a file-size limit included, none of it stays and the program goes on.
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
    // end. A 0x1A mark within the last 128 bytes is cut off together with
    // everything after it, and when what is left does not end with a line
    // end, one is written first so the new line stands on its own.
    void openForAppending();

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
    int byteAt(size_t ahead);
    std::string readNameField();
    bool readScore(int32_t& score);
    void writePendingLine();
    void releaseDescriptor();

    Mode mode_ = Mode::closed;
    int descriptor_ = -1;
    std::string path_;
    Links links_ = Links::follow;

    std::vector<char> buffer_;
    size_t position_ = 0;
    size_t available_ = 0;
    bool noByteLeft_ = false;

    std::string pendingLine_;
    off_t lengthBeforeLine_ = 0;
};

// The call that locks the score file, flock() unless replaced. Tests replace
// it to play file systems without locks; gives back the call it replaced.
using FileLockCall = int (*)(int descriptor, int operation);
FileLockCall replaceFileLockCall(FileLockCall call);
