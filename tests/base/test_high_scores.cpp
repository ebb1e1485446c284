#include "base/high_scores.h"
#include "game/list_box.h"

#include "base/failure.h"
#include "base/score_file.h"
#include "tests/base/scores_test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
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
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <stdexcept>
#include <unistd.h>

namespace {

using Lines = std::vector<std::string>;

class HighScoreTable : public testing::Test {
protected:
    TempDir dir;
    std::string path = dir.file("save.txt");
    Trekordmatrix rekords;
    ListBoxLines memo;

    void fileHolds(const std::string& bytes) { writeBytes(path, bytes); }
    std::string build() {
        return failureOf([&] { buildTable(path, rekords, memo); });
    }
    std::string save(const std::string& editText, int32_t score) {
        return failureOf([&] { appendScoreLine(path, playerNameFromEditText(editText), score); });
    }
};

TEST_F(HighScoreTable, ListsBestFirstWithEqualScoresInFileOrder) {
    fileHolds("Bob   120\r\nPlaye   40\r\nAnn   120\r\n");
    ASSERT_EQ(build(), "");
    EXPECT_EQ(memo.lines(), (Lines{"Bob    -  120", "Ann    -  120", "Playe  -  40"}));
    EXPECT_EQ(rekords, (Trekordmatrix{{"Bob  ", ""}, {"Playe", ""}, {"Ann  ", ""}}));
}

TEST_F(HighScoreTable, ShowsRecordsAsTheFileRulesReadThem) {
    fileHolds("A   120\r\nZoe   $10\r\nKim   -3\r\nLi   16\r\n\xC4ke   2147483647\r\n");
    ASSERT_EQ(build(), "");
    EXPECT_EQ(memo.lines(),
              (Lines{"\xC3\x84ke    -  2147483647", "A   1  -  20", "Zoe    -  16", "Li     -  16", "Kim    -  -3"}));
    EXPECT_EQ(rekords[4][0], "\xC4ke  ") << "rows keep the name bytes as read";
}

TEST_F(HighScoreTable, FirstSaveWithTheStartTextShowsOneLine) {
    fileHolds("");
    ASSERT_EQ(save("Player Name", 40), "");
    ASSERT_EQ(build(), "");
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
    EXPECT_EQ(memo.lines(), (Lines{table[0], table[1], table[2], "", "", ""}));

    ASSERT_EQ(save("Dee", 70), "");
    ASSERT_EQ(build(), "");
    EXPECT_EQ(memo.lines(),
              (Lines{"Bob    -  120", "Ann    -  120", "Dee    -  70", "Playe  -  40", "", "", "", "", "", ""}));
}

TEST_F(HighScoreTable, ShorterTableLeavesTheEarlierTablesLaterLines) {
    fileHolds("Al   4\r\nBo   3\r\nCy   2\r\nDi   1\r\n");
    ASSERT_EQ(build(), "");
    fileHolds("Eve   9\r\nFay   8\r\n");
    ASSERT_EQ(build(), "");
    EXPECT_EQ(memo.lines(), (Lines{"Eve    -  9", "Fay    -  8", "Cy     -  2", "Di     -  1", "", ""}));
    EXPECT_EQ(rekords, (Trekordmatrix{{"Eve  ", ""}, {"Fay  ", ""}}));
}

TEST_F(HighScoreTable, SavesUnderTheFirstFiveCharactersOfTheField) {
    fileHolds("");
    ASSERT_EQ(save("Bartholomew", 5), "");
    ASSERT_EQ(save("\xC3\x84rni \xE2\x82\xAC", 6), "");
    EXPECT_EQ(readBytes(path), "Barth   5\r\n\xC4rni    6\r\n");
}

TEST_F(HighScoreTable, ShortNameIsListedWholeAndOrderedByItsScore) {
    fileHolds("Bob   100\r\n");
    ASSERT_EQ(save("A", 120), "");
    ASSERT_EQ(save("", 5), "");
    ASSERT_EQ(build(), "");
    EXPECT_EQ(memo.lines(), (Lines{"A      -  120", "Bob    -  100", "       -  5"}));
}

TEST_F(HighScoreTable, SaveAfterALastLineWithoutLineEndReadsBack) {
    fileHolds("Bob   120");
    ASSERT_EQ(save("Player Name", 40), "");
    ASSERT_EQ(build(), "");
    EXPECT_EQ(memo.lines(), (Lines{"Bob    -  120", "Playe  -  40"}));
}

TEST_F(HighScoreTable, NameWithLineBreaksStaysOnItsLine) {
    fileHolds("");
    ASSERT_EQ(save("a\r\nb\x1A", 3), "");
    ASSERT_EQ(save("Cy", 2), "");
    ASSERT_EQ(build(), "");
    EXPECT_EQ(memo.lines(), (Lines{"a??b?  -  3", "Cy     -  2"}));
}

TEST_F(HighScoreTable, SavedLineStaysWhenTheTableBuildFails) {
    fileHolds("Bob   x\r\n");
    ASSERT_EQ(save("Ann", 7), "");
    EXPECT_EQ(build(), "Invalid numeric input");
    EXPECT_EQ(readBytes(path), "Bob   x\r\nAnn   7\r\n");
}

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
    memo.setFromPlayer({"m0", "m1"});
    EXPECT_EQ(failureOf([&] { buildTable(dir.file("save.txt"), rekords, memo); }), c.failure) << c.what;
    EXPECT_EQ(memo.lines(), (Lines{"m0", "m1"})) << c.what;
    EXPECT_EQ(rekords, c.rowsAfter) << c.what;
}

const Trekordmatrix kFiveOldRows{{"r0", "0"}, {"r1", "1"}, {"r2", "2"}, {"r3", "3"}, {"r4", "4"}};

TEST(FailingTableBuild, KeepsTheListAndFillsOnlyTheRowsReadBeforeTheFailure) {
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
    EXPECT_EQ(build(), "File not found");
    EXPECT_EQ(rekords, kFiveOldRows);
    EXPECT_EQ(memo.lines(), (Lines{"m0"}));
}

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
    const bool existedBefore = exists(path);
    const std::string outcome = runInChild([&] {
        Trekordmatrix rekords{{"Old  ", "1"}};
        ListBoxLines memo;
        memo.append("m0");
        const std::string saveFailure = failureOf([&] { appendScoreLine(path, "Bob", 120); });
        const std::string buildFailure = failureOf([&] { buildTable(path, rekords, memo); });
        const bool untouched = rekords == Trekordmatrix{{"Old  ", "1"}} && memo.lines() == Lines{"m0"};
        return saveFailure + "|" + buildFailure + (untouched ? "|untouched" : "|changed");
    });
    EXPECT_EQ(outcome, c.failure + "|" + c.failure + "|untouched") << c.what;
    EXPECT_EQ(exists(path), existedBefore) << c.what;
}

TEST(UnusableScorePath, FailsBothCommandsWithoutCreatingOrBlocking) {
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
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
}

TEST_F(HighScoreTable, ReadOnlyFileRefusesTheSaveButShowsTheTable) {
    fileHolds("Bob   120\r\n");
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const std::string outcome = runInChild([&] {
        dropToOrdinaryUser();
        const std::string saveFailure = save("Ann", 7);
        const std::string buildFailure = build();
        return saveFailure + "|" + buildFailure + "|" + (memo.count() ? memo.line(0) : "");
    });
    EXPECT_EQ(outcome, "File access denied||Bob    -  120");
    EXPECT_EQ(readBytes(path), "Bob   120\r\n");
}

TEST_F(HighScoreTable, UnreadableFileRefusesBothCommands) {
    fileHolds("Bob   120\r\n");
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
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
        failureOf([] { throw InOutFailure(4); });
        const rlimit none{0, 0};
        if (::setrlimit(RLIMIT_NOFILE, &none) != 0) return std::string("setrlimit failed");
        const std::string saveFailure = save("Ann", 7);
        return saveFailure + "|" + build();
    });
    EXPECT_EQ(outcome, "Too many open files|Too many open files");
}

int openDescriptorCount() {
    int count = 0;
    DIR* fds = ::opendir("/proc/self/fd");
    while (::readdir(fds)) ++count;
    ::closedir(fds);
    return count;
}

bool lockIsFree(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

TEST_F(HighScoreTable, FailedStepsCloseTheFileAndReleaseItsLock) {
    fileHolds("Bob   120\r\nAnn   x\r\n");
    const int before = openDescriptorCount();
    EXPECT_EQ(build(), "Invalid numeric input");
    EXPECT_EQ(openDescriptorCount(), before);
    EXPECT_TRUE(lockIsFree(path));

    ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0755), 0);
    EXPECT_EQ(failureOf([&] { appendScoreLine(dir.file("folder"), "Bob", 1); }), "File access denied");
    EXPECT_EQ(openDescriptorCount(), before);
}

TEST_F(HighScoreTable, FailedWriteLeavesNoPartOfTheLine) {
    const std::string before = "Bob   120\r\n";
    fileHolds(before);
    const std::string outcome = runInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit fourMoreBytes{before.size() + 4, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_FSIZE, &fourMoreBytes) != 0) return std::string("setrlimit failed");
        return save("Player Name", 40);
    });
    EXPECT_EQ(outcome, "I/O error " + std::to_string(EFBIG));
    EXPECT_EQ(readBytes(path), before);
    EXPECT_TRUE(lockIsFree(path));

    ASSERT_EQ(save("Ann", 7), "");
    EXPECT_EQ(readBytes(path), before + "Ann   7\r\n");
}

struct FileSizeLimitCase {
    const char* what;
    size_t roomLeft;
};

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
            const std::string signalState = fileSizeSignalState();
            const std::string buildFailure = build();
            return saveFailure + "|" + signalState + "|" + buildFailure + "|" + (memo.count() ? memo.line(0) : "");
        });
        EXPECT_EQ(outcome, "I/O error " + std::to_string(EFBIG) + "|let through,none pending||Bob    -  120") << c.what;
        EXPECT_EQ(readBytes(path), before) << c.what;
        EXPECT_TRUE(lockIsFree(path)) << c.what;
    }
}

std::vector<std::string> splitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    if (start != bytes.size()) lines.push_back(bytes.substr(start));
    return lines;
}

TEST_F(HighScoreTable, TwoCopiesSavingAtOnceKeepEveryLineWhole) {
    fileHolds("Old   1");
    constexpr int kSavesEach = 150;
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
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    const std::string bytes = readBytes(path);
    ASSERT_TRUE(bytes.ends_with("\r\n"));
    const std::vector<std::string> lines = splitLines(bytes);
    ASSERT_EQ(lines.size(), 1u + 2 * kSavesEach);
    EXPECT_EQ(lines[0], "Old   1");
    int next[2] = {0, 0};
    for (size_t i = 1; i < lines.size(); ++i) {
        const int copy = lines[i].starts_with("P1   ") ? 0 : 1;
        ASSERT_EQ(lines[i], (copy ? "P2   " : "P1   ") + std::to_string(next[copy])) << "line " << i;
        ++next[copy];
    }
    ASSERT_EQ(build(), "");
    EXPECT_EQ(memo.count(), 1 + 2 * kSavesEach);
}

struct HeldFileOutcome {
    bool answeredWhileHeld = false;
    std::string bytesWhileHeld;
    std::string answer;
    std::chrono::milliseconds took{0};
};

// Runs `command` as another copy of the game while this process holds the
// score file under `lockOperation`, as a copy that is saving or reading would,
// or as another program would. The lock goes when `command` has answered or
// `holdFor` has passed, whichever comes first.
HeldFileOutcome whileAnotherCopyHolds(const std::string& path, int lockOperation, std::chrono::milliseconds holdFor,
                                      const std::function<std::string()>& command) {
    HeldFileOutcome outcome;
    const int holder = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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
    outcome.answeredWhileHeld = ::poll(&answerReady, 1, static_cast<int>(holdFor.count())) > 0;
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

TEST_F(HighScoreTable, SaveWaitsWhileAnotherCopySavesOrReads) {
    fileHolds("Bob   120\r\n");
    for (const int held : {LOCK_EX, LOCK_SH}) {
        SCOPED_TRACE(held == LOCK_EX ? "other copy saving" : "other copy reading");
        const std::string before = readBytes(path);
        const HeldFileOutcome outcome = whileAnotherCopyHolds(path, held, kBriefHold, [&] { return save("Ann", 7) + "."; });
        EXPECT_FALSE(outcome.answeredWhileHeld);
        EXPECT_EQ(outcome.bytesWhileHeld, before);
        EXPECT_EQ(outcome.answer, ".");
        EXPECT_EQ(readBytes(path), before + "Ann   7\r\n");
    }
}

TEST_F(HighScoreTable, TableBuildWaitsForASaveButNotForAnotherReader) {
    fileHolds("Bob   120\r\nAnn   7\r\n");
    const auto build = [&] {
        const std::string failure = this->build();
        return failure + "|" + std::to_string(memo.count());
    };
    const HeldFileOutcome duringSave = whileAnotherCopyHolds(path, LOCK_EX, kBriefHold, build);
    EXPECT_FALSE(duringSave.answeredWhileHeld);
    EXPECT_EQ(duringSave.answer, "|2");
    const HeldFileOutcome duringRead = whileAnotherCopyHolds(path, LOCK_SH, std::chrono::seconds(20), build);
    EXPECT_TRUE(duringRead.answeredWhileHeld);
    EXPECT_EQ(duringRead.answer, "|2");
}

struct HeldTooLongCase {
    const char* what;
    int held;
    bool saving;
};

// Another program that keeps its lock must not freeze the window: the command
// gives up after the limit with the failure box's message and changes nothing.
TEST_F(HighScoreTable, LockHeldByAnotherProgramFailsTheCommandWithinTheLimit) {
    using std::chrono::milliseconds;
    fileHolds("Bob   120\r\n");
    const milliseconds limit = ScoreFile::kLockWaitLimit;
    for (const HeldTooLongCase& c : std::vector<HeldTooLongCase>{{"save while another writes", LOCK_EX, true},
                                                                 {"save while another reads", LOCK_SH, true},
                                                                 {"table while another writes", LOCK_EX, false}}) {
        const auto command = [&] {
            const auto started = std::chrono::steady_clock::now();
            const std::string failure = c.saving ? save("Ann", 7) : build();
            const auto took = std::chrono::steady_clock::now() - started;
            return failure + "|" + (took >= limit ? "waited out the limit" : "gave up early") + "|" +
                   std::to_string(memo.count());
        };
        const HeldFileOutcome outcome = whileAnotherCopyHolds(path, c.held, std::chrono::seconds(25), command);
        EXPECT_TRUE(outcome.answeredWhileHeld) << c.what;
        EXPECT_EQ(outcome.answer, "I/O error " + std::to_string(EWOULDBLOCK) + "|waited out the limit|0") << c.what;
        EXPECT_LT(outcome.took, limit + milliseconds(3000)) << c.what;
        EXPECT_EQ(readBytes(path), "Bob   120\r\n") << c.what;
    }
}

class FileSystemWithoutLocks {
public:
    explicit FileSystemWithoutLocks(int error) {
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
    static inline int refusal = 0;
    FileLockCall replaced_;
};

TEST_F(HighScoreTable, FileSystemThatCannotLockStillSavesAndLists) {
    for (const int refusal : {ENOLCK, EOPNOTSUPP, ENOSYS}) {
        SCOPED_TRACE(refusal);
        fileHolds("Bob   120\r\n");
        const FileSystemWithoutLocks noLocks(refusal);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(save("Ann", 170), "");
        EXPECT_EQ(build(), "");
        EXPECT_LT(std::chrono::steady_clock::now() - started, ScoreFile::kLockWaitLimit) << "no waiting for a lock";
        EXPECT_EQ(readBytes(path), "Bob   120\r\nAnn   170\r\n");
        ASSERT_GE(memo.count(), 2);
        EXPECT_EQ(memo.line(0), "Ann    -  170");
        EXPECT_EQ(memo.line(1), "Bob    -  120");
    }
}

}  // namespace
