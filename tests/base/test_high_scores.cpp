/*
 * Tests saving a score line and building the table from the file, on the real file system. The
 * first tests compare list lines, rows and file bytes after the commands; later ones provoke
 * failures with bad paths, permissions and resource limits, and the last ones use second processes
 * and held locks to check that saves take turns while table builds wait for nobody. Actions that
 * lower limits or change the user run in forked children. The fixture keeps one set of rows and
 * one list, so repeated builds in a test act on what earlier ones left.
 */
#include "base/high_scores.h"
#include "game/list_box.h"

#include "base/failure.h"
#include "base/score_file.h"
#include "tests/base/scores_test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {

using Lines = std::vector<std::string>;

// Gives a test its own directory with an empty writers' lock file. save.txt does not exist until
// fileHolds or the test makes it. The members must stay in this order, because path is built from
// dir and writersLock from path.
class HighScoreTable : public testing::Test {
protected:
    TempDir dir;
    std::string path = dir.file("save.txt");
    // Made beside the score file as an install makes it.
    std::string writersLock = writersLockPath(path);
    Trekordmatrix rekords;
    ListBoxLines memo;

    void SetUp() override { writeBytes(writersLock, ""); }
    void fileHolds(const std::string& bytes) { writeBytes(path, bytes); }
    std::string build() {
        return failureOf([&] { buildTable(path, rekords, memo); });
    }
    // Takes the name as the UTF-8 text of the edit field and passes it through
    // playerNameFromEditText, unlike the tests that hand a finished name straight to
    // appendScoreLine.
    std::string save(const std::string& editText, int32_t score) {
        return failureOf([&] { appendScoreLine(path, playerNameFromEditText(editText), score); });
    }
};

TEST_F(HighScoreTable, ListsBestFirstWithEqualScoresInFileOrder) {
    fileHolds("Bob   120\r\nPlaye   40\r\nAnn   120\r\n");
    ASSERT_EQ(build(), "");
    EXPECT_EQ(memo.lines(), (Lines{"Bob    -  120", "Ann    -  120", "Playe  -  40"}));
    // The rows stay in file order with names filled to five characters. Their score cells are
    // empty because joining a row to its list line clears the score.
    EXPECT_EQ(rekords, (Trekordmatrix{{"Bob  ", ""}, {"Playe", ""}, {"Ann  ", ""}}));
}

TEST_F(HighScoreTable, ShowsRecordsAsTheFileRulesReadThem) {
    fileHolds("A   120\r\nZoe   $10\r\nKim   -3\r\nLi   16\r\n\xC4ke   2147483647\r\n");
    ASSERT_EQ(build(), "");
    // The name field is the first five bytes, so "A   120" splits into "A   1" and 20. "$10" is
    // hexadecimal for 16 and ties with Li, so file order decides between them. The single name
    // byte C4 is listed as the two UTF-8 bytes C3 84.
    EXPECT_EQ(memo.lines(),
              (Lines{"\xC3\x84ke    -  2147483647", "A   1  -  20", "Zoe    -  16", "Li     -  16", "Kim    -  -3"}));
    EXPECT_EQ(rekords[4][0], "\xC4ke  ") << "rows keep the name bytes as read";
}

TEST_F(HighScoreTable, FirstSaveWithTheStartTextShowsOneLine) {
    fileHolds("");
    ASSERT_EQ(save("Player Name", 40), "");
    ASSERT_EQ(build(), "");
    // "Player Name" is cut to its first five characters, followed by three blanks, the score and
    // CR LF.
    EXPECT_EQ(readBytes(path), "Playe   40\r\n");
    EXPECT_EQ(memo.lines(), (Lines{"Playe  -  40"}));
}

TEST_F(HighScoreTable, EmptyFileLeavesTheListAsItWasAndDropsTheRows) {
    fileHolds("");
    memo.append("kept");
    rekords = {{"Old  ", ""}};
    int changes = 0;
    memo.onChanged = [&] { ++changes; };
    ASSERT_EQ(build(), "");
    EXPECT_EQ(memo.lines(), (Lines{"kept"}));
    // The rows are resized to the line count even when that is 0, while the list is left alone and
    // reports no change.
    EXPECT_TRUE(rekords.empty());
    EXPECT_EQ(changes, 0);
}

TEST_F(HighScoreTable, FillsTheListInOneChange) {
    fileHolds("Bob   120\r\nPlaye   40\r\nAnn   120\r\n");
    int changes = 0;
    memo.onChanged = [&] { ++changes; };
    ASSERT_EQ(build(), "");
    EXPECT_EQ(changes, 1);
}

TEST_F(HighScoreTable, RepeatedCommandsAppendBelowTheTable) {
    fileHolds("Bob   120\r\nPlaye   40\r\nAnn   120\r\n");
    const Lines table{"Bob    -  120", "Ann    -  120", "Playe  -  40"};
    ASSERT_EQ(build(), "");
    ASSERT_EQ(build(), "");
    // A build adds as many blank lines as the file has records and then fills the list from the
    // top. The second build of three records therefore overwrites the three old lines and leaves
    // three blanks below.
    EXPECT_EQ(memo.lines(), (Lines{table[0], table[1], table[2], "", "", ""}));

    ASSERT_EQ(save("Dee", 70), "");
    ASSERT_EQ(build(), "");
    // Four records add four lines to the six already there: ten in all, with the table in the
    // first four and six blanks after it.
    EXPECT_EQ(memo.lines(),
              (Lines{"Bob    -  120", "Ann    -  120", "Dee    -  70", "Playe  -  40", "", "", "", "", "", ""}));
}

TEST_F(HighScoreTable, ShorterTableLeavesTheEarlierTablesLaterLines) {
    fileHolds("Al   4\r\nBo   3\r\nCy   2\r\nDi   1\r\n");
    ASSERT_EQ(build(), "");
    fileHolds("Eve   9\r\nFay   8\r\n");
    ASSERT_EQ(build(), "");
    // Two lines are added to the four, and just the top two are written, so Cy and Di from the
    // first table stay where they were, above two blanks.
    EXPECT_EQ(memo.lines(), (Lines{"Eve    -  9", "Fay    -  8", "Cy     -  2", "Di     -  1", "", ""}));
    EXPECT_EQ(rekords, (Trekordmatrix{{"Eve  ", ""}, {"Fay  ", ""}}));
}

TEST_F(HighScoreTable, SavesUnderTheFirstFiveCharactersOfTheField) {
    fileHolds("");
    ASSERT_EQ(save("Bartholomew", 5), "");
    // The field holds six characters: Ä, r, n, i, a blank and a euro sign. The first five end
    // before the euro sign, and Ä is stored as the single byte C4. The name's own blank and the
    // three that follow it make four before the 6.
    ASSERT_EQ(save("\xC3\x84rni \xE2\x82\xAC", 6), "");
    EXPECT_EQ(readBytes(path), "Barth   5\r\n\xC4rni    6\r\n");
}

TEST_F(HighScoreTable, ShortNameIsListedWholeAndOrderedByItsScore) {
    fileHolds("Bob   100\r\n");
    // With just three blanks after it, a one-character name would fill four of the five name bytes
    // and pull the first digit of the score into the name, as "A   120" does in the test above.
    // The list has to show the full 120 here.
    ASSERT_EQ(save("A", 120), "");
    ASSERT_EQ(save("", 5), "");
    ASSERT_EQ(build(), "");
    EXPECT_EQ(memo.lines(), (Lines{"A      -  120", "Bob    -  100", "       -  5"}));
}

TEST_F(HighScoreTable, SaveAfterALastLineWithoutLineEndReadsBack) {
    // The save has to end this line before it adds its own. Joined together, "120Playe   40" would
    // be read as the score and refused.
    fileHolds("Bob   120");
    ASSERT_EQ(save("Player Name", 40), "");
    ASSERT_EQ(build(), "");
    EXPECT_EQ(memo.lines(), (Lines{"Bob    -  120", "Playe  -  40"}));
}

TEST_F(HighScoreTable, NameWithLineBreaksStaysOnItsLine) {
    fileHolds("");
    // CR, LF and 0x1A are dropped from the name, which leaves "ab". Kept, the line break would
    // split the record in two.
    ASSERT_EQ(save("a\r\nb\x1A", 3), "");
    ASSERT_EQ(save("Cy", 2), "");
    ASSERT_EQ(build(), "");
    EXPECT_EQ(memo.lines(), (Lines{"ab     -  3", "Cy     -  2"}));
}

TEST_F(HighScoreTable, SavedLineStaysWhenTheTableBuildFails) {
    fileHolds("Bob   x\r\n");
    // The save does not mind the damaged line already in the file; the build is what fails on it.
    ASSERT_EQ(save("Ann", 7), "");
    EXPECT_EQ(build(), "Invalid numeric input");
    EXPECT_EQ(readBytes(path), "Bob   x\r\nAnn   7\r\n");
}

// One damaged file, the rows held before the build, and the message and rows expected after it.
// The text in what names the case when a check fails.
struct BuildFailureCase {
    const char* what;
    std::string bytes;
    Trekordmatrix rowsBefore;
    std::string failure;
    Trekordmatrix rowsAfter;
};

void expectBuildFailure(const BuildFailureCase& c) {
    TempDir dir;
    writeBytes(dir.file("save.txt"), c.bytes);
    Trekordmatrix rekords = c.rowsBefore;
    ListBoxLines memo;
    // Two old lines make it visible if a failed build adds to the list or overwrites it.
    memo.replaceFromPlayer(0, memo.count(), {"m0", "m1"});
    EXPECT_EQ(failureOf([&] { buildTable(dir.file("save.txt"), rekords, memo); }), c.failure) << c.what;
    EXPECT_EQ(memo.lines(), (Lines{"m0", "m1"})) << c.what;
    EXPECT_EQ(rekords, c.rowsAfter) << c.what;
}

// One row more than the four-line files below have lines, so shrinking to the line count shows as
// the loss of r4.
const Trekordmatrix kFiveOldRows{{"r0", "0"}, {"r1", "1"}, {"r2", "2"}, {"r3", "3"}, {"r4", "4"}};

TEST(FailingTableBuild, KeepsTheListAndFillsOnlyTheRowsReadBeforeTheFailure) {
    // The rows are resized to the line count before the first record is stored, and a row gets its
    // name and score together. In the first case five rows become four, Bob and Ann are filled in,
    // and the damaged third line leaves r2 and r3 as they were, without even taking the name Cyd.
    for (const BuildFailureCase& c : std::vector<BuildFailureCase>{
             {"third of four damaged",
              "Bob   120\r\nAnn   7\r\nCyd   x\r\nDee   1\r\n",
              kFiveOldRows,
              "Invalid numeric input",
              {{"Bob  ", "120"}, {"Ann  ", "7"}, {"r2", "2"}, {"r3", "3"}}},
             {"new rows stay empty",
              "Bob   120\r\nAnn   7\r\nCyd   x\r\nDee   1\r\n",
              {{"r0", "0"}},
              "Invalid numeric input",
              {{"Bob  ", "120"}, {"Ann  ", "7"}, {"", ""}, {"", ""}}},
             {"first damaged", "Bob   99999999999\r\n", kFiveOldRows, "Invalid numeric input", {{"r0", "0"}}},
             {"last line joined to a save",
              "Bob   120\r\nAnn   7Playe   40\r\n",
              {},
              "Invalid numeric input",
              {{"Bob  ", "120"}, {"", ""}}}})
        expectBuildFailure(c);
}

TEST_F(HighScoreTable, FailureWhileCountingLeavesRowsAndListUntouched) {
    rekords = kFiveOldRows;
    memo.append("m0");
    // There was no fileHolds call, so save.txt does not exist and the build fails before it gets
    // to resize the rows.
    EXPECT_EQ(build(), "File not found");
    EXPECT_EQ(rekords, kFiveOldRows);
    EXPECT_EQ(memo.lines(), (Lines{"m0"}));
}

// makePath sets up the obstacle inside the given directory and returns the path to use; failure is
// the message that both commands must give for it.
struct PathFailureCase {
    const char* what;
    std::function<std::string(const TempDir&)> makePath;
    std::string failure;
};

// Run in a child, so a command that blocks on the path fails the case
// instead of stalling the run.
void expectBothCommandsFail(const PathFailureCase& c) {
    TempDir dir;
    const std::string path = c.makePath(dir);
    // Compared again after the commands to show that neither created anything at the path. A
    // dangling link counts as existing both times, because exists does not follow it.
    const bool existedBefore = exists(path);
    const std::string outcome = runInChild([&] {
        Trekordmatrix rekords{{"Old  ", "1"}};
        ListBoxLines memo;
        memo.append("m0");
        const std::string saveFailure = failureOf([&] { appendScoreLine(path, "Bob", 120); });
        const std::string buildFailure = failureOf([&] { buildTable(path, rekords, memo); });
        // The child works on memory of its own, so it has to compare its rows and list itself and
        // send back the verdict as text.
        const bool untouched = rekords == Trekordmatrix{{"Old  ", "1"}} && memo.lines() == Lines{"m0"};
        return saveFailure + "|" + buildFailure + (untouched ? "|untouched" : "|changed");
    });
    EXPECT_EQ(outcome, c.failure + "|" + c.failure + "|untouched") << c.what;
    EXPECT_EQ(exists(path), existedBefore) << c.what;
}

TEST(UnusableScorePath, FailsBothCommandsWithoutCreatingOrBlocking) {
    // The message depends on what is wrong: a missing last component is "File not found", an empty
    // path or an unusable directory part is "Invalid filename", and a directory, FIFO or device in
    // place of the file is "File access denied". The FIFO is the case that could block, since
    // opening one can wait for a process at its other end.
    for (const PathFailureCase& c : std::vector<PathFailureCase>{
             {"missing file", [](const TempDir& d) { return d.file("save.txt"); }, "File not found"},
             {"dangling link",
              [](const TempDir& d) {
                  EXPECT_EQ(::symlink(d.file("gone.txt").c_str(), d.file("save.txt").c_str()), 0);
                  return d.file("save.txt");
              },
              "File not found"},
             {"missing directory", [](const TempDir& d) { return d.file("nowhere/save.txt"); }, "Invalid filename"},
             {"file where a directory should be",
              [](const TempDir& d) {
                  writeBytes(d.file("plain"), "");
                  return d.file("plain/save.txt");
              },
              "Invalid filename"},
             {"empty path", [](const TempDir&) { return std::string(); }, "Invalid filename"},
             {"directory at the path",
              [](const TempDir& d) {
                  EXPECT_EQ(::mkdir(d.file("save.txt").c_str(), 0755), 0);
                  return d.file("save.txt");
              },
              "File access denied"},
             {"FIFO at the path",
              [](const TempDir& d) {
                  EXPECT_EQ(::mkfifo(d.file("save.txt").c_str(), 0644), 0);
                  return d.file("save.txt");
              },
              "File access denied"},
             {"device at the path",
              [](const TempDir& d) {
                  EXPECT_EQ(::symlink("/dev/null", d.file("save.txt").c_str()), 0);
                  return d.file("save.txt");
              },
              "File access denied"}})
        expectBothCommandsFail(c);
}

// Root passes every permission check, so the checks run as an ordinary user.
void dropToOrdinaryUser() {
    if (::geteuid() != 0) return;
    // The order matters: once the user id is given up, the process may no longer change its
    // groups. Exit code 3 reaches the test as a "child ended abnormally" text, so a failed drop
    // cannot pass for a result.
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
}

TEST_F(HighScoreTable, ReadOnlyFileRefusesTheSaveButShowsTheTable) {
    fileHolds("Bob   120\r\n");
    // The child may run as another user, who must be able to pass through the directory; otherwise
    // the commands would fail on the directory and not on the file's own mode.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const std::string outcome = runInChild([&] {
        dropToOrdinaryUser();
        const std::string saveFailure = save("Ann", 7);
        const std::string buildFailure = build();
        return saveFailure + "|" + buildFailure + "|" + (memo.count() ? memo.line(0) : "");
    });
    // The empty part between the two bars is the build's message: it succeeded although the save
    // was refused.
    EXPECT_EQ(outcome, "File access denied||Bob    -  120");
    EXPECT_EQ(readBytes(path), "Bob   120\r\n");
}

TEST_F(HighScoreTable, UnreadableFileRefusesBothCommands) {
    fileHolds("Bob   120\r\n");
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    // Mode 0200 lets the owner write but not read. When the tests already run as an ordinary user,
    // this checks that a save is refused on a file it could write to but not read.
    ASSERT_EQ(::chmod(path.c_str(), 0200), 0);
    const std::string outcome = runInChild([&] {
        dropToOrdinaryUser();
        const std::string saveFailure = save("Ann", 7);
        return saveFailure + "|" + build();
    });
    EXPECT_EQ(outcome, "File access denied|File access denied");
    EXPECT_EQ(readBytes(path), "Bob   120\r\n");
}

TEST_F(HighScoreTable, NoFreeDescriptorIsTooManyOpenFiles) {
    fileHolds("Bob   120\r\n");
    const std::string outcome = runInChild([&] {
        // The sanitizers' type checks need a free descriptor the first time
        // they meet a type, so they meet the failure before none is left.
        failureOf([] { throw InOutFailure(IoCode::tooManyOpenFiles); });
        // A limit of zero stops new descriptors from being opened, while those already open go on
        // working, among them the pipe that carries the answer back.
        const rlimit none{0, 0};
        if (::setrlimit(RLIMIT_NOFILE, &none) != 0) return std::string("setrlimit failed");
        const std::string saveFailure = save("Ann", 7);
        return saveFailure + "|" + build();
    });
    EXPECT_EQ(outcome, "Too many open files|Too many open files");
}

// Counts the entries of /proc/self/fd, which include "." and ".." and the descriptor opened for
// the listing itself. These extras are the same at each call, so compare two counts and do not
// read one as an exact number.
int openDescriptorCount() {
    int count = 0;
    DIR* fds = ::opendir("/proc/self/fd");
    while (::readdir(fds)) ++count;
    ::closedir(fds);
    return count;
}

// Tries for an exclusive lock without waiting, on a fresh open of the file. flock locks belong to
// the open file and not to the process, so this notices even a lock that the same process still
// holds through another descriptor. Closing the descriptor gives the trial lock back.
bool lockIsFree(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

TEST_F(HighScoreTable, FailedStepsCloseTheFileAndReleaseItsLock) {
    fileHolds("Bob   120\r\nAnn   x\r\n");
    const int before = openDescriptorCount();
    // The second record is damaged, so the build fails part way through. The equal descriptor
    // count shows that nothing it opened was left open.
    EXPECT_EQ(build(), "Invalid numeric input");
    EXPECT_EQ(openDescriptorCount(), before);
    EXPECT_TRUE(lockIsFree(path));
    EXPECT_EQ(save("Ann", 170), "");
    EXPECT_EQ(openDescriptorCount(), before);
    EXPECT_TRUE(lockIsFree(writersLock));

    // Now the save is the one to fail, on a directory in place of the score file.
    ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0755), 0);
    EXPECT_EQ(failureOf([&] { appendScoreLine(dir.file("folder"), "Bob", 1); }), "File access denied");
    EXPECT_EQ(openDescriptorCount(), before);
}

TEST_F(HighScoreTable, FailedWriteLeavesNoPartOfTheLine) {
    const std::string before = "Bob   120\r\n";
    fileHolds(before);
    const std::string outcome = runInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // The line "Playe   40\r\n" needs 12 bytes and four fit under the limit. With SIGXFSZ
        // ignored, a write that starts at the limit fails with EFBIG and does not end the process.
        const rlimit fourMoreBytes{before.size() + 4, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_FSIZE, &fourMoreBytes) != 0) return std::string("setrlimit failed");
        return save("Player Name", 40);
    });
    EXPECT_EQ(outcome, "I/O error " + std::to_string(EFBIG));
    EXPECT_EQ(readBytes(path), before);
    EXPECT_TRUE(lockIsFree(writersLock));

    // The limit was lowered in the child alone, so this save succeeds. Its line must follow
    // directly on the old one, with no remains of the failed line in between.
    ASSERT_EQ(save("Ann", 7), "");
    EXPECT_EQ(readBytes(path), before + "Ann   7\r\n");
}

// Refused before anything is written: not even a part line comes and goes.
TEST_F(HighScoreTable, ALineOverTheFileSizeLimitIsNeverStarted) {
    const std::string before = "Bob   120\r\n";
    fileHolds(before);
    struct stat statusBefore;
    ASSERT_EQ(::stat(path.c_str(), &statusBefore), 0);
    // File times advance in coarse steps. Without the pause, a write soon after the first stat
    // could leave the same modification time and go unnoticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string outcome = runInChild([&] {
        const rlimit fourMoreBytes{before.size() + 4, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_FSIZE, &fourMoreBytes) != 0) return std::string("setrlimit failed");
        return save("Player Name", 40);
    });
    EXPECT_EQ(outcome, "I/O error " + std::to_string(EFBIG));
    struct stat statusAfter;
    ASSERT_EQ(::stat(path.c_str(), &statusAfter), 0);
    EXPECT_EQ(statusAfter.st_mtim.tv_sec, statusBefore.st_mtim.tv_sec);
    EXPECT_EQ(statusAfter.st_mtim.tv_nsec, statusBefore.st_mtim.tv_nsec) << "the file was written to";
    // The lock file's length records a line being written, so an empty lock file means that no
    // record was left behind.
    EXPECT_EQ(readBytes(writersLock), "");
}

// roomLeft is how many bytes the file may still grow before it meets the limit. The line to be
// saved takes 12, so 10 leaves out just its CR LF.
struct FileSizeLimitCase {
    const char* what;
    size_t roomLeft;
};

// Describes how SIGXFSZ stands for the calling thread. With a null set pthread_sigmask changes
// nothing and just reports the mask. A pending signal is one that was raised while held back; it
// would strike as soon as it was let through.
std::string fileSizeSignalState() {
    sigset_t blocked, pending;
    pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
    sigpending(&pending);
    return std::string(sigismember(&blocked, SIGXFSZ) ? "held back" : "let through") + "," +
           (sigismember(&pending, SIGXFSZ) ? "pending" : "none pending");
}

// The signal's default action would end the game in the middle of the save,
// leaving part of the line for good.
TEST_F(HighScoreTable, FileSizeLimitFailsTheSaveWithoutEndingTheGame) {
    const std::string before = "Bob   120\r\n";
    for (const FileSizeLimitCase& c : std::vector<FileSizeLimitCase>{
             {"no byte more fits", 0}, {"part of the line fits", 4}, {"all but the line end fits", 10}}) {
        fileHolds(before);
        const std::string outcome = runInChild([&] {
            ::signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{before.size() + c.roomLeft, RLIM_INFINITY};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("setrlimit failed");
            const std::string saveFailure = save("Player Name", 40);
            // Taken straight after the save and before the build, so it shows the state the save
            // left: the signal must be let through again, with none waiting to strike later.
            const std::string signalState = fileSizeSignalState();
            const std::string buildFailure = build();
            return saveFailure + "|" + signalState + "|" + buildFailure + "|" + (memo.count() ? memo.line(0) : "");
        });
        EXPECT_EQ(outcome, "I/O error " + std::to_string(EFBIG) + "|let through,none pending||Bob    -  120") << c.what;
        EXPECT_EQ(readBytes(path), before) << c.what;
        EXPECT_TRUE(lockIsFree(writersLock)) << c.what;
    }
}

// Splits at CR LF alone, so a stray CR or LF stays inside its line and spoils the comparison.
// Bytes after the last line end form one more line; a file that ends in CR LF gets no empty line
// at the end.
std::vector<std::string> splitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    if (start != bytes.size()) lines.push_back(bytes.substr(start));
    return lines;
}

TEST_F(HighScoreTable, TwoCopiesSavingAtOnceKeepEveryLineWhole) {
    // There is no line end here, so whichever copy saves first must add it, and the other must not
    // add a second one.
    fileHolds("Old   1");
    constexpr int kSavesEach = 150;
    // No byte is sent through this pipe. Both children block in read until the parent closes the
    // last write end; the end of file, a read of 0, then releases them together. A child must
    // close its own copy of the write end first, or it would wait for itself.
    int startSignal[2];
    ASSERT_EQ(::pipe(startSignal), 0);
    std::vector<pid_t> copies;
    for (const char* name : {"P1", "P2"}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(startSignal[1]);
            ::alarm(60);
            char go;
            if (::read(startSignal[0], &go, 1) != 0) ::_exit(4);
            for (int i = 0; i < kSavesEach; ++i) {
                if (!failureOf([&] { appendScoreLine(path, name, i); }).empty()) ::_exit(5);
            }
            ::_exit(0);
        }
        copies.push_back(child);
    }
    ::close(startSignal[0]);
    ::close(startSignal[1]);
    for (pid_t child : copies) {
        int status = 0;
        ::waitpid(child, &status, 0);
        // Exit code 4 means that the start signal went wrong and 5 that a save failed. The printed
        // number is the raw wait status, which holds the exit code times 256.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    const std::string bytes = readBytes(path);
    ASSERT_TRUE(bytes.ends_with("\r\n"));
    const std::vector<std::string> lines = splitLines(bytes);
    ASSERT_EQ(lines.size(), 1u + 2 * kSavesEach);
    EXPECT_EQ(lines[0], "Old   1");
    // Holds the score expected next from P1 and from P2. The copies may take turns in any pattern,
    // but the lines of one copy must run 0, 1, 2 and so on, so a lost, doubled or reordered line
    // is found at once.
    int next[2] = {0, 0};
    for (size_t i = 1; i < lines.size(); ++i) {
        const int copy = lines[i].starts_with("P1   ") ? 0 : 1;
        ASSERT_EQ(lines[i], (copy ? "P2   " : "P1   ") + std::to_string(next[copy])) << "line " << i;
        ++next[copy];
    }
    ASSERT_EQ(build(), "");
    EXPECT_EQ(memo.count(), 1 + 2 * kSavesEach);
}

// Tables built while another copy saves, with no lock between them, show
// every line whole: a part line would give a short score or a wrong name.
TEST_F(HighScoreTable, TablesBuiltWhileAnotherCopySavesShowOnlyWholeLines) {
    fileHolds("Old   100\r\n");
    constexpr int kSaves = 200;
    const pid_t saver = ::fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
        ::alarm(60);
        // The scores 100 to 299 all have three digits, so a whole list line is as long as "Saver
        // -  100", 13 characters. A score cut short would make its line shorter, which the size
        // check below relies on.
        for (int i = 0; i < kSaves; ++i)
            if (!failureOf([&] { appendScoreLine(path, "Saver", 100 + i); }).empty()) ::_exit(5);
        ::_exit(0);
    }
    int builds = 0;
    int saverStatus = 0;
    // With WNOHANG, waitpid returns 0 while the saver is still running, so tables are built one
    // after another until it has ended.
    for (; ::waitpid(saver, &saverStatus, WNOHANG) == 0; ++builds) {
        Trekordmatrix rows;
        ListBoxLines lines;
        ASSERT_EQ(failureOf([&] { buildTable(path, rows, lines); }), "") << "build " << builds;
        for (int i = 0; i < lines.count(); ++i) {
            const std::string& line = lines.line(i);
            if (line.empty()) continue;
            const bool whole = (line.starts_with("Saver  -  ") || line.starts_with("Old    -  ")) &&
                               line.size() == std::string("Saver  -  100").size();
            ASSERT_TRUE(whole) << "build " << builds << " shows [" << line << "]";
        }
    }
    EXPECT_TRUE(WIFEXITED(saverStatus) && WEXITSTATUS(saverStatus) == 0) << saverStatus;
    EXPECT_GT(builds, 0);
    ASSERT_EQ(build(), "");
    EXPECT_EQ(memo.count(), 1 + kSaves);
}

// A line caught half-written, whose rest comes the moment the table is first
// read, shows whole; a last line that never gets its line end shows as it is.
TEST_F(HighScoreTable, ALineCaughtHalfWrittenShowsWholeOnceItsRestComes) {
    fileHolds("Old   100\r\nSav");
    // Tells the parent that the child's watch is in place. A build started earlier could read the
    // file unnoticed, and the child would then wait for an access that had already happened.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        ::alarm(30);
        const int watch = ::inotify_init1(IN_CLOEXEC);
        // IN_ACCESS reports a read of the file, so the rest of the line is written after the build
        // has begun to read.
        if (watch < 0 || ::inotify_add_watch(watch, path.c_str(), IN_ACCESS) < 0) ::_exit(3);
        if (::write(ready[1], "r", 1) != 1) ::_exit(4);
        // Room for one event with the longest file name; read fails when the buffer is too small
        // for the next event.
        char event[sizeof(inotify_event) + NAME_MAX + 1];
        if (::read(watch, event, sizeof event) <= 0) ::_exit(5);
        const int file = ::open(path.c_str(), O_WRONLY | O_APPEND);
        // These ten bytes complete "Sav" to "Saver   123" with its line end.
        if (file < 0 || ::write(file, "er   123\r\n", 10) != 10) ::_exit(6);
        ::_exit(0);
    }
    char go;
    ASSERT_EQ(::read(ready[0], &go, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(build(), "");
    int status = 0;
    ::waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(memo.lines(), (Lines{"Saver  -  123", "Old    -  100"}));

    fileHolds("Old   100\r\nSav");
    memo = ListBoxLines();
    EXPECT_EQ(build(), "");
    // With nobody to finish it, "Sav" counts as a record of its own. It has three name bytes,
    // which are listed without filling, and no score text, which is read as 0.
    EXPECT_EQ(memo.lines(), (Lines{"Old    -  100", "Sav  -  0"}));
}

// What a command did while a lock was held against it. The first two fields are taken before the
// lock is let go and the answer after that; took runs from just before the fork until the answer
// has been read to its end.
struct HeldFileOutcome {
    bool answeredWhileHeld = false;
    std::string bytesWhileHeld;
    std::string answer;
    std::chrono::milliseconds took{0};
};

// Runs `command` as another copy of the game while this process holds
// `locked` under `lockOperation`, as a copy that is saving would hold the
// writers' lock, or as any other program could hold a file it may read. The
// lock goes when `command` has answered or `holdFor` has passed, whichever
// comes first.
HeldFileOutcome whileAnotherHolds(const std::string& locked, int lockOperation, std::chrono::milliseconds holdFor,
                                  const std::string& path, const std::function<std::string()>& command) {
    HeldFileOutcome outcome;
    const int holder = ::open(locked.c_str(), O_RDONLY | O_CLOEXEC);
    if (holder < 0 || ::flock(holder, lockOperation) != 0) throw std::runtime_error("cannot hold the file");
    int answer[2];
    if (::pipe(answer) != 0) throw std::runtime_error("pipe failed");
    const auto started = std::chrono::steady_clock::now();
    const pid_t copy = ::fork();
    if (copy < 0) throw std::runtime_error("fork failed");
    if (copy == 0) {
        // The inherited descriptor would keep the lock alive after the
        // holder lets go of it.
        ::close(holder);
        ::close(answer[0]);
        ::alarm(30);
        const std::string result = command();
        if (::write(answer[1], result.data(), result.size()) != static_cast<ssize_t>(result.size())) ::_exit(6);
        ::_exit(0);
    }
    ::close(answer[1]);
    pollfd answerReady{answer[0], POLLIN, 0};
    // poll returns 0 when holdFor runs out first. It also wakes when the child ends without
    // writing anything, so a caller should check the answer text as well.
    outcome.answeredWhileHeld = ::poll(&answerReady, 1, static_cast<int>(holdFor.count())) > 0;
    // Read before the lock is let go, so it shows whether the command wrote to the file without
    // waiting.
    outcome.bytesWhileHeld = readBytes(path);
    ::close(holder);
    char chunk[256];
    for (ssize_t got; (got = ::read(answer[0], chunk, sizeof chunk)) > 0;)
        outcome.answer.append(chunk, static_cast<size_t>(got));
    outcome.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    ::close(answer[0]);
    ::waitpid(copy, nullptr, 0);
    return outcome;
}

// Far less than the limit of the wait, far more than a save needs.
constexpr std::chrono::milliseconds kBriefHold{400};

TEST_F(HighScoreTable, SaveWaitsWhileAnotherCopySaves) {
    fileHolds("Bob   120\r\n");
    const std::string before = readBytes(path);
    // The added "." tells a successful save, whose message is empty, from a child that ended
    // without an answer.
    const HeldFileOutcome outcome =
        whileAnotherHolds(writersLock, LOCK_EX, kBriefHold, path, [&] { return save("Ann", 7) + "."; });
    EXPECT_FALSE(outcome.answeredWhileHeld);
    EXPECT_EQ(outcome.bytesWhileHeld, before);
    EXPECT_EQ(outcome.answer, ".");
    EXPECT_EQ(readBytes(path), before + "Ann   7\r\n");
}

// saving chooses between the save and the table build. The answer joins three parts with bars: the
// failure message, whether the lock wait limit had passed, and the number of list lines.
struct HeldTooLongCase {
    const char* what;
    bool saving;
    std::string answer;
};

// A copy stuck while saving must not freeze the window of another: a save
// gives up after the limit with the failure box's message and changes
// nothing; the table does not wait at all.
TEST_F(HighScoreTable, AStuckWriterFailsASaveWithinTheLimitAndDelaysNoTable) {
    using std::chrono::milliseconds;
    fileHolds("Bob   120\r\n");
    const milliseconds limit = ScoreFile::kLockWaitLimit;
    // The save fails with the EWOULDBLOCK message after the full limit and leaves the list empty.
    // For the table "gave up early" just means less time than the limit: it has no failure and
    // lists its one line.
    for (const HeldTooLongCase& c :
         std::vector<HeldTooLongCase>{{"save", true, "I/O error " + std::to_string(EWOULDBLOCK) + "|waited out the limit|0"},
                                      {"table", false, "|gave up early|1"}}) {
        const auto command = [&] {
            const auto started = std::chrono::steady_clock::now();
            const std::string failure = c.saving ? save("Ann", 7) : build();
            const auto took = std::chrono::steady_clock::now() - started;
            return failure + "|" + (took >= limit ? "waited out the limit" : "gave up early") + "|" +
                   std::to_string(memo.count());
        };
        // The 25 seconds must stay longer than the lock wait limit. Otherwise the lock would be
        // let go first and the save would succeed instead of giving up.
        const HeldFileOutcome outcome = whileAnotherHolds(writersLock, LOCK_EX, std::chrono::seconds(25), path, command);
        EXPECT_TRUE(outcome.answeredWhileHeld) << c.what;
        EXPECT_EQ(outcome.answer, c.answer) << c.what;
        EXPECT_LT(outcome.took, limit + milliseconds(3000)) << c.what;
        EXPECT_EQ(readBytes(path), "Bob   120\r\n") << c.what;
    }
}

// Anyone who may read save.txt may lock it, and the folder too; none of it
// holds up a save or a table.
TEST_F(HighScoreTable, LocksOnTheScoreFileOrItsFolderDelayNobody) {
    struct Case {
        const char* what;
        std::string locked;
        int lockOperation;
    };
    for (const Case& c : std::vector<Case>{{"save.txt held exclusively", path, LOCK_EX},
                                           {"save.txt held shared", path, LOCK_SH},
                                           {"the folder held", dir.path(), LOCK_EX}}) {
        fileHolds("Bob   120\r\n");
        memo = ListBoxLines();
        // The child fills its own copy of the list, so the first line has to travel back as part
        // of the answer.
        const HeldFileOutcome outcome = whileAnotherHolds(c.locked, c.lockOperation, std::chrono::seconds(20), path, [&] {
            const std::string saveFailure = save("Ann", 7);
            const std::string buildFailure = build();
            return saveFailure + "|" + buildFailure + "|" + (memo.count() ? memo.line(0) : "");
        });
        EXPECT_TRUE(outcome.answeredWhileHeld) << c.what;
        EXPECT_EQ(outcome.answer, "||Bob    -  120") << c.what;
        // The lock is held for up to 20 seconds unless the answer comes first, so an answer within
        // one second did not wait for it to go.
        EXPECT_LT(outcome.took, std::chrono::milliseconds(1000)) << c.what;
        EXPECT_EQ(readBytes(path), "Bob   120\r\nAnn   7\r\n") << c.what;
    }
}

// A POSIX read lock on save.txt, which blocks every POSIX write lock, holds
// up nobody either.
TEST_F(HighScoreTable, APosixReadLockOnTheScoreFileDelaysNobody) {
    fileHolds("Bob   120\r\n");
    // POSIX locks belong to a process and are not inherited through fork, so the child meets this
    // one as another program would. The parent must not open and close save.txt before the child
    // has answered: closing any descriptor of the file would drop the lock.
    const int holder = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // The start and length stay 0, which with SEEK_SET covers the file from its first byte to
    // wherever it ends.
    struct flock wholeFile {};
    wholeFile.l_type = F_RDLCK;
    wholeFile.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(holder, F_SETLK, &wholeFile), 0);
    const std::string outcome = runInChild([&] {
        const auto started = std::chrono::steady_clock::now();
        const std::string saveFailure = save("Ann", 7);
        const std::string answer = saveFailure + "|" + build();
        return answer + (std::chrono::steady_clock::now() - started < std::chrono::seconds(1) ? "|at once" : "|late");
    });
    ::close(holder);
    EXPECT_EQ(outcome, "||at once");
    EXPECT_EQ(readBytes(path), "Bob   120\r\nAnn   7\r\n");
}

// A folder made by an older install has no writers' lock file: writers then
// take turns on save.txt itself, as they did there, and readers still wait
// for nobody.
TEST_F(HighScoreTable, WithoutAWritersLockFileWritersTakeTurnsOnTheScoreFile) {
    // SetUp made the lock file, so it has to go before the first command.
    ASSERT_EQ(::unlink(writersLock.c_str()), 0);
    fileHolds("Bob   120\r\n");
    const HeldFileOutcome saving =
        whileAnotherHolds(path, LOCK_EX, kBriefHold, path, [&] { return save("Ann", 7) + "."; });
    EXPECT_FALSE(saving.answeredWhileHeld);
    EXPECT_EQ(saving.answer, ".");
    const HeldFileOutcome reading = whileAnotherHolds(path, LOCK_EX, std::chrono::seconds(20), path, [&] {
        const std::string failure = build();
        return failure + "|" + std::to_string(memo.count());
    });
    EXPECT_TRUE(reading.answeredWhileHeld);
    // No failure and two lines: Bob and the Ann line that the save above added once the lock was
    // free.
    EXPECT_EQ(reading.answer, "|2");
    EXPECT_EQ(readBytes(path), "Bob   120\r\nAnn   7\r\n");
    EXPECT_FALSE(exists(writersLock)) << "the lock file is the install's to make";
}

// The writers' lock file's length records a line being written; a writer
// killed in the middle of its line leaves it behind.
TEST_F(HighScoreTable, TheNextWriterCutsOffThePartLineOfAKilledOne) {
    struct Case {
        const char* what;
        std::string before;
        // Any other value is the file's length before the line was begun, plus one, so a line
        // begun in an empty file can be told from no line at all.
        off_t recordedLength;  // 0: no line was being written
        std::string after;
    };
    const std::string line = "Bob   120\r\n";
    // The record minus one is the length to cut back to. In the first case 12 stands for 11 bytes,
    // so "99999   7" goes. In the second 10 stands for 9, so the CR LF goes too and the new save
    // adds its own. What follows that length stays when it ends in a line end, because the line
    // was finished. In the last case the record stands for 50 bytes and the file has 11, so there
    // is nothing to cut.
    for (const Case& c : std::vector<Case>{
             {"part of a line cut off", line + "99999   7", static_cast<off_t>(line.size()) + 1, line + "Ann   7\r\n"},
             {"the killed writer's line end before its line cut off", "Bob   120" "\r\nZ",
              static_cast<off_t>(line.size() - 2) + 1, "Bob   120\r\nAnn   7\r\n"},
             {"a whole line kept", line + "Cy   5\r\n", static_cast<off_t>(line.size()) + 1,
              line + "Cy   5\r\nAnn   7\r\n"},
             {"a last line without line end kept when no line was being written", line + "Cy   5", 0,
              line + "Cy   5\r\nAnn   7\r\n"},
             {"nothing cut when the file is no longer than the record", line, static_cast<off_t>(line.size() + 40),
              line + "Ann   7\r\n"}}) {
        fileHolds(c.before);
        // truncate also makes a file longer, so this gives the empty lock file the recorded
        // length.
        ASSERT_EQ(::truncate(writersLock.c_str(), c.recordedLength), 0);
        EXPECT_EQ(save("Ann", 7), "") << c.what;
        EXPECT_EQ(readBytes(path), c.after) << c.what;
        EXPECT_EQ(readBytes(writersLock), "") << c.what << ": the record is cleared";
    }
}

// Makes file locking fail with the given errno for as long as the object lives, then puts the
// earlier lock call back. Copying is ruled out because a copy would put the call back a second
// time.
class FileSystemWithoutLocks {
public:
    explicit FileSystemWithoutLocks(int error) {
        // Set before the replacement goes in, because the replacement reads it.
        refusal = error;
        replaced_ = replaceFileLockCall([](int, int) {
            errno = refusal;
            return -1;
        });
    }
    ~FileSystemWithoutLocks() { replaceFileLockCall(replaced_); }
    FileSystemWithoutLocks(const FileSystemWithoutLocks&) = delete;
    FileSystemWithoutLocks& operator=(const FileSystemWithoutLocks&) = delete;

private:
    // Static so that the replacement can read it without a capture. Two objects alive at once
    // would share the value, so use one at a time.
    static inline int refusal = 0;
    FileLockCall replaced_;
};

TEST_F(HighScoreTable, FileSystemThatCannotLockStillSavesAndLists) {
    for (const int refusal : {ENOLCK, EOPNOTSUPP, ENOSYS}) {
        SCOPED_TRACE(refusal);
        fileHolds("Bob   120\r\n");
        // Destroyed at the end of the loop body, so the earlier lock call is back before the next
        // errno is tried.
        const FileSystemWithoutLocks noLocks(refusal);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(save("Ann", 170), "");
        EXPECT_EQ(build(), "");
        EXPECT_LT(std::chrono::steady_clock::now() - started, ScoreFile::kLockWaitLimit) << "no waiting for a lock";
        EXPECT_EQ(readBytes(path), "Bob   120\r\nAnn   170\r\n");
        // The list is not reset between rounds and grows by two lines each time. The table just
        // built is in the top two, so the check asks for at least two lines and looks at those.
        ASSERT_GE(memo.count(), 2);
        EXPECT_EQ(memo.line(0), "Ann    -  170");
        EXPECT_EQ(memo.line(1), "Bob    -  120");
    }
}

}  // namespace
