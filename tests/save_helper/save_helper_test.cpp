/*
 * Runs the score-saving helper as a separate process and checks its exit status, the time it took
 * and the bytes left in the score file. A Call says how to start it, start() forks and executes
 * it, and wait() turns its end into an Outcome. The fixtures rebuild the score folder before a
 * test, and tests with several cases reset the score file between them. The second fixture
 * installs a set-group-ID copy and runs it as another user, which needs root; without that its
 * tests are skipped.
 */
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const std::string kScoreDir = SCORE_DIR;
// Built from kScoreDir, which must therefore stay defined above it.
const std::string kScoreFile = kScoreDir + "/save.txt";
const std::string kWritersLock = kScoreDir + "/save.lock";
// Eleven bytes, as long as the line for Bob and 120; the size limits and the full-disk test count
// on that.
const std::string kBefore = "Ann   700\r\n";
// The exit status for arguments the helper refuses; failures to open, lock or write have other
// numbers.
constexpr int kNotSaved = 250;
constexpr const char* kPlayer = "flurrybash-player";

// Binary mode keeps the carriage returns as they are. A missing file reads as an empty string, not
// as an error.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The mode is set by chmod because the umask would cut the one given at creation. The stream is a
// temporary, so the bytes are written out and the file closed before that. An existing file is
// truncated in place and keeps its owner and group.
void writeFile(const std::string& path, const std::string& bytes, mode_t mode) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ::chmod(path.c_str(), mode);
}

// What a caller of the helper controls.
struct Call {
    std::vector<std::string> arguments;  // after the program's name
    // Passed whole in place of the test's own environment: left empty, the program starts with no
    // variables.
    std::vector<std::string> environment;
    std::optional<rlim_t> fileSizeLimit;
    std::optional<std::chrono::milliseconds> intervalTimers;  // all three, running
    bool standardDescriptorsClosed = false;
    // Gives execve an empty argument list, so `arguments` is dropped as well.
    bool noProgramName = false;
    const passwd* user = nullptr;
    std::string program = HELPER;
};

struct Outcome {
    // Exit statuses end at 255, so the two ranges can't meet: SIGKILL gives 1009.
    int status;  // the exit status, or 1000 + the signal that ended it
    std::chrono::milliseconds took;
};

// Starts the helper as `call` asks; wait() gives its outcome.
struct Started {
    // Must be passed to wait() once, or the ended child stays behind as a zombie.
    pid_t child;
    std::chrono::steady_clock::time_point start;
};

// Builds the strings and pointer arrays before the fork. The test may have a HeldLock thread
// running, and a child forked from a threaded process may hold copies of locked mutexes, so it
// must keep to plain system calls until execve.
Started start(const Call& call) {
    std::vector<std::string> argumentTexts{call.program};
    argumentTexts.insert(argumentTexts.end(), call.arguments.begin(), call.arguments.end());
    std::vector<char*> argv;
    // The pointers reach into argumentTexts, which must not grow or change from here on.
    for (std::string& text : argumentTexts) argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<std::string> environmentTexts = call.environment;
    std::vector<char*> envp;
    for (std::string& text : environmentTexts) envp.push_back(text.data());
    envp.push_back(nullptr);
    // For a call without a program name this points at the closing null, so the list is empty from
    // its first entry.
    char* const* const arguments = call.noProgramName ? argv.data() + argv.size() - 1 : argv.data();

    const auto started = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        // The groups go before the user, because after giving up user 0 the process may no longer
        // change them. Real, effective and saved IDs are all set, so nothing of root is left to
        // return to. A failure ends the child with 126 instead of running the program with the
        // wrong rights.
        if (call.user && (::setgroups(0, nullptr) != 0 || ::setresgid(call.user->pw_gid, call.user->pw_gid, call.user->pw_gid) != 0 ||
                          ::setresuid(call.user->pw_uid, call.user->pw_uid, call.user->pw_uid) != 0))
            ::_exit(126);
        // Soft and hard limit are equal, so a program without privileges can't raise it again. The
        // limit carries over execve.
        if (call.fileSizeLimit) {
            const rlimit limit{*call.fileSizeLimit, *call.fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        // Set in the child because fork doesn't pass interval timers on, while execve keeps them.
        // 100 ms becomes 0 s and 100000 µs, used both for the first expiry and for the repeats.
        if (call.intervalTimers) {
            const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(*call.intervalTimers).count();
            const timeval every{micros / 1000000, micros % 1000000};
            const itimerval timer{every, every};
            for (const int which : {ITIMER_REAL, ITIMER_VIRTUAL, ITIMER_PROF}) ::setitimer(which, &timer, nullptr);
        }
        // The first files the program opens then get the numbers 0, 1 and 2.
        if (call.standardDescriptorsClosed) {
            for (int fd = 0; fd <= 2; ++fd) ::close(fd);
        }
        ::execve(call.program.c_str(), arguments, envp.data());
        ::_exit(127);
    }
    return {child, started};
}

// Reaps the child. The time runs from just before the fork, so it includes whatever the test did
// between start() and this call.
Outcome wait(const Started& started) {
    int waitStatus = 0;
    ::waitpid(started.child, &waitStatus, 0);
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started.start);
    return {WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 1000 + WTERMSIG(waitStatus), took};
}

Outcome run(const Call& call) { return wait(start(call)); }

// Holds `path` under flock `operation` from a descriptor of this process
// until `holdFor` has passed, or until destroyed.
class HeldLock {
public:
    // An flock belongs to the open file description, so it blocks a helper that opens the file for
    // itself. O_CLOEXEC matters: a program started meanwhile would otherwise inherit the
    // descriptor and keep the lock after it is closed here.
    HeldLock(const std::string& path, int operation, std::chrono::milliseconds holdFor)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ < 0 || ::flock(fd_, operation) != 0) throw std::runtime_error("cannot lock " + path);
        // Started in the body, when the mutex, the condition and stop_ already exist.
        letGo_ = std::thread([this, holdFor] {
            std::unique_lock<std::mutex> lock(mutex_);
            // The predicate ignores spurious wake-ups and sees a stop_ set before the wait began.
            // Closing the descriptor then releases the lock, whether time ran out or the
            // destructor asked.
            done_.wait_for(lock, holdFor, [this] { return stop_; });
            ::close(fd_);
        });
    }
    ~HeldLock() {
        {
            // Set under the mutex, or the change could fall between the thread's test of stop_ and
            // its sleep, and the join would last until holdFor ran out.
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        done_.notify_one();
        // After the join the lock is surely released, which callers rely on when they save right
        // after the scope ends.
        letGo_.join();
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    int fd_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool stop_ = false;
    std::thread letGo_;
};

// A fresh score folder at the helper's fixed path, holding one line.
class SaveHelper : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts from nothing, so links, FIFOs or folders that a test put at the path are gone.
        // One test calls this again between its cases.
        fs::remove_all(kScoreDir);
        fs::create_directories(kScoreDir);
        ::chmod(kScoreDir.c_str(), 0755);
        writeFile(kScoreFile, kBefore, 0644);
        writeFile(kWritersLock, "", 0600);
    }
    void TearDown() override { fs::remove_all(kScoreDir); }
};

}  // namespace

TEST_F(SaveHelper, appendsTheGamesLineAndNothingElse) {
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    };
    // A name is followed by three spaces and the score; the empty name gives five spaces before
    // it. Bytes such as 0xA0, 0xE9 and 0xFF pass through unchanged, not turned into UTF-8.
    const Case cases[] = {
        {{"Bob", "120"}, "Bob   120\r\n"},
        {{"", "0"}, "     0\r\n"},
        {{"\xE9l\xE8ve", "700"}, "\xE9l\xE8ve   700\r\n"},
        {{"\xA0\xFF", "40"}, "\xA0\xFF   40\r\n"},
    };
    for (const Case& c : cases) {
        // Reset so that each case expects exactly one line after kBefore.
        writeFile(kScoreFile, kBefore, 0644);
        EXPECT_EQ(run({.arguments = c.arguments}).status, 0) << c.line;
        EXPECT_EQ(bytesOf(kScoreFile), kBefore + c.line);
    }
}

TEST_F(SaveHelper, refusesEveryLineTheGameCouldNotHaveWritten) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
    };
    // Most cases lie just past a border: five name bytes and a score of 700 are saved, six bytes
    // and 701 are not. 4294967296 is 2 to the 32nd, which would wrap to 0 in 32 bits. The line end
    // inside a score would forge a second entry. The literal with 0x9B is split because the 2
    // after it would otherwise be read as part of the hexadecimal escape.
    const Case cases[] = {
        {"a line feed in the name", {"Bo\nb", "40"}},
        {"a carriage return in the name", {"Bob\r", "40"}},
        {"a line end after the name", {"Bo\r\n", "40"}},
        {"a name of six bytes", {"Player", "40"}},
        {"a long name", {std::string(5000, 'x'), "40"}},
        {"a path for a name", {"/etc/passwd", "40"}},
        {"a negative score", {"Bob", "-10"}},
        {"a score no game reaches", {"Bob", "701"}},
        {"a huge score", {"Bob", "4294967296"}},
        {"a score that is no number", {"Bob", "12x"}},
        {"a score in hexadecimal", {"Bob", "0x10"}},
        {"an empty score", {"Bob", ""}},
        {"a line end in the score", {"Bob", "40\r\nEve   700"}},
        {"no arguments", {}},
        {"a name alone", {"Bob"}},
        {"an extra argument naming a path", {"Bob", "40", "/tmp/elsewhere.txt"}},
        {"an option naming a path", {"--file=/tmp/elsewhere.txt", "Bob", "40"}},
        {"empty arguments", {"", ""}},
        {"three empty arguments", {"", "", ""}},
        {"an escape sequence in the name", {"\x1B[2J", "40"}},
        {"the 8-bit escape 0x9B in the name", {"\x9B" "2J", "40"}},
        {"another C1 control in the name", {"Bo\x85", "40"}},
        {"DEL in the name", {"Bo\x7F", "40"}},
        {"a tab in the name", {"B\tb", "40"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run({.arguments = c.arguments}).status, kNotSaved) << c.what;
        EXPECT_EQ(bytesOf(kScoreFile), kBefore) << c.what;
    }
    EXPECT_EQ(run({.arguments = {"Bob", "40"}, .noProgramName = true}).status, kNotSaved) << "no program name";
    EXPECT_EQ(bytesOf(kScoreFile), kBefore);
    // Checked before anything is opened: a missing folder goes unnoticed.
    fs::remove_all(kScoreDir);
    // With good arguments a missing folder gives 3, so kNotSaved here shows that the arguments are
    // judged first.
    EXPECT_EQ(run({.arguments = {"Bob", "701"}}).status, kNotSaved) << "a bad score and no score folder";
}

TEST_F(SaveHelper, writesOnlyToARegularFileAtItsPathAndNeverBlocksOnOne) {
    // Lies outside the score folder, so a write that follows the planted link shows up here.
    const std::string victim = std::string(WORK_DIR) + "/victim.txt";
    struct Case {
        const char* what;
        std::function<void()> prepare;
        int status;
    };
    const Case cases[] = {
        {"a link planted at the path",
         [&] {
             fs::remove(kScoreFile);
             fs::create_symlink(victim, kScoreFile);
         },
         5},
        {"a FIFO at the path",
         [] {
             fs::remove(kScoreFile);
             ::mkfifo(kScoreFile.c_str(), 0666);
         },
         5},
        {"a folder at the path",
         [] {
             fs::remove(kScoreFile);
             fs::create_directory(kScoreFile);
         },
         5},
        {"no score file", [] { fs::remove(kScoreFile); }, 2},
        {"no score folder", [] { fs::remove_all(kScoreDir); }, 3},
    };
    for (const Case& c : cases) {
        // The case before may have replaced or removed the score file or its whole folder.
        SetUp();
        writeFile(victim, kBefore, 0644);
        c.prepare();
        const Outcome outcome = run({.arguments = {"Bob", "120"}});
        EXPECT_EQ(outcome.status, c.status) << c.what;
        // Opening a FIFO for writing normally blocks until a reader comes; the time limit catches
        // a helper that waits for one.
        EXPECT_LT(outcome.took.count(), 1000) << c.what;
        EXPECT_EQ(bytesOf(victim), kBefore) << c.what;
        // symlink_status looks at the link itself, so the planted link doesn't count as the
        // regular file it leads to.
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(kScoreFile))) << c.what << ": the helper made a file";
    }
    fs::remove(victim);
}

TEST_F(SaveHelper, aStuckWriterFailsTheSaveAfterTwoSeconds) {
    {
        // Twenty seconds outlast the helper's patience by far, so the save must fail by its own
        // time limit and not because the lock came free.
        const HeldLock stuck(kWritersLock, LOCK_EX, std::chrono::seconds(20));
        const Outcome held = run({.arguments = {"Bob", "120"}});
        EXPECT_EQ(held.status, 11);
        // The lower bound shows that it did wait, with 100 ms to spare for rounding; the upper one
        // shows that it gave up long before the lock's end.
        EXPECT_GE(held.took.count(), 1900);
        EXPECT_LT(held.took.count(), 4000);
        EXPECT_EQ(bytesOf(kScoreFile), kBefore);
    }
    // Leaving the scope released the lock, so the same save now goes through.
    EXPECT_EQ(run({.arguments = {"Bob", "120"}}).status, 0);
    EXPECT_EQ(bytesOf(kScoreFile), kBefore + "Bob   120\r\n");
}

TEST_F(SaveHelper, locksOnTheScoreFileAndItsFolderDelayNoSave) {
    const HeldLock fileHeld(kScoreFile, LOCK_EX, std::chrono::seconds(20));
    const HeldLock folderHeld(kScoreDir, LOCK_EX, std::chrono::seconds(20));
    const int reader = ::open(kScoreFile.c_str(), O_RDONLY | O_CLOEXEC);
    struct flock wholeFile {};
    wholeFile.l_type = F_RDLCK;
    wholeFile.l_whence = SEEK_SET;
    // A record lock is of another kind than flock and belongs to the whole process: closing any
    // descriptor of the file here would drop it. So the score file must not be read with bytesOf()
    // until the helper has run.
    ASSERT_EQ(::fcntl(reader, F_SETLK, &wholeFile), 0);
    const Outcome outcome = run({.arguments = {"Bob", "120"}});
    ::close(reader);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_LT(outcome.took.count(), 1000);
    EXPECT_EQ(bytesOf(kScoreFile), kBefore + "Bob   120\r\n");
}

TEST_F(SaveHelper, noRoomOnTheDiskFailsWithDiskFullAndLeavesTheFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    // 372 lines of 11 bytes fill one page but four bytes: the next line needs
    // a second page, which the file system no longer has.
    std::string page;
    for (int i = 0; i < 372; ++i) page += kBefore;
    if (::mount("flurrybash-test", kScoreDir.c_str(), "tmpfs", 0, "size=16k,mode=0755") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    // The new mount hides the files SetUp() made, so they are written again inside it.
    writeFile(kScoreFile, page, 0644);
    writeFile(kWritersLock, "", 0600);
    {
        std::ofstream filler(kScoreDir + "/filler", std::ios::binary);
        const std::string block(1024, 'x');
        // Flushing after each block brings the failure out at once; the loop ends when no more
        // fits.
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }
    // Results are collected first and checked after the unmount, since the contents vanish with
    // the mount and TearDown() can't remove a folder that is still a mount point.
    const Outcome full = run({.arguments = {"Bob", "120"}});
    const std::string after = bytesOf(kScoreFile);
    fs::remove(kScoreDir + "/filler");
    const Outcome roomAgain = run({.arguments = {"Bob", "120"}});
    const std::string afterRoom = bytesOf(kScoreFile);
    ::umount(kScoreDir.c_str());
    EXPECT_EQ(full.status, 101) << "Disk full";
    // The first four bytes of the line would still fit in the old page, so this also catches a
    // partial write left behind. Comparing inside EXPECT_TRUE keeps 4 KB of text out of the
    // message.
    EXPECT_TRUE(after == page) << "the file changed on a full disk";
    EXPECT_EQ(roomAgain.status, 0);
    EXPECT_TRUE(afterRoom == page + "Bob   120\r\n");
}

TEST_F(SaveHelper, aFileSizeLimitBelowTheNewLineFailsWithError27AndLeavesTheFile) {
    const rlim_t size = kBefore.size();
    // The file holds 11 bytes and the limit is 16, so five bytes of the line would fit; they must
    // not stay. Going over the limit raises SIGXFSZ, which ends a program by default, so status 27
    // also shows that the helper outlives it. A limit of 22 just fits.
    EXPECT_EQ(run({.arguments = {"Bob", "120"}, .fileSizeLimit = size + 5}).status, 27);
    EXPECT_EQ(bytesOf(kScoreFile), kBefore);
    EXPECT_EQ(run({.arguments = {"Bob", "120"}, .fileSizeLimit = size + 11}).status, 0) << "a limit the line just fits";
    EXPECT_EQ(bytesOf(kScoreFile), kBefore + "Bob   120\r\n");
}

TEST_F(SaveHelper, theCallersEnvironmentAndDescriptorsChangeNothing) {
    const std::string emptyFolder = std::string(WORK_DIR) + "/empty";
    fs::create_directories(emptyFolder);
    const Call cases[] = {
        {.arguments = {"Bob", "120"}, .environment = {"PATH=/nonexistent", "IFS=/", "HOME=/nonexistent"}},
        {.arguments = {"Bob", "120"}, .environment = {"LD_LIBRARY_PATH=" + emptyFolder, "LANG=xx_XX.UTF-8"}},
        {.arguments = {"Bob", "120"}, .standardDescriptorsClosed = true},
        // Their signals would end it while it waits for the writers' lock.
        {.arguments = {"Bob", "120"}, .intervalTimers = std::chrono::milliseconds(100)},
    };
    for (const Call& c : cases) {
        writeFile(kScoreFile, kBefore, 0644);
        // Makes the helper wait about 400 ms, long enough for the 100 ms real-time timer to fire
        // several times, yet well within the two seconds it allows.
        const HeldLock otherWriter(kWritersLock, LOCK_EX, std::chrono::milliseconds(400));
        EXPECT_EQ(run(c).status, 0);
        EXPECT_EQ(bytesOf(kScoreFile), kBefore + "Bob   120\r\n");
    }
}

// The copy installed set-group-ID games, run by a user outside games: the
// package's situation.
class SetGroupIdSaveHelper : public SaveHelper {
protected:
    void SetUp() override {
        // A skip leaves SetUp() at once and the test body doesn't run, but TearDown() still does.
        if (::geteuid() != 0) GTEST_SKIP() << "making a set-group-ID program and a user needs root";
        const group* games = ::getgrnam("games");
        if (!games) GTEST_SKIP() << "this system has no group games";
        games_ = games->gr_gid;
        if (!::getpwnam(kPlayer))
            std::system(("useradd --create-home --shell /bin/bash "s + kPlayer + " >/dev/null 2>&1").c_str());
        // Points into storage that belongs to the C library; another getpwnam call would overwrite
        // it. The account is not removed after the tests, so later runs find it.
        player_ = ::getpwnam(kPlayer);
        if (!player_) GTEST_SKIP() << "could not make the user " << kPlayer;
        // Comes after the checks on group and user because the ownership changes below need both
        // the files and games_.
        SaveHelper::SetUp();
        ::chown(kScoreFile.c_str(), 0, games_);
        ::chmod(kScoreFile.c_str(), 0664);
        ::chown(kWritersLock.c_str(), 0, games_);
        ::chmod(kWritersLock.c_str(), 0660);

        folder_ = std::string(WORK_DIR) + "/set-group-id";
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        ::chmod(folder_.c_str(), 0755);
        helper_ = folder_ + "/save-score";
        plainCopy_ = folder_ + "/plain-save-score";
        // Two copies of one program: helper_ gets the group and the set-group-ID bit, plainCopy_
        // stays ordinary for comparison. The owner is changed before the mode, since changing it
        // can clear that bit.
        fs::copy_file(SET_GROUP_ID_HELPER, helper_);
        fs::copy_file(SET_GROUP_ID_HELPER, plainCopy_);
        ::chown(helper_.c_str(), 0, games_);
        ::chmod(helper_.c_str(), 02755);
        if (run({.user = player_, .program = "/bin/true"}).status != 0)
            GTEST_SKIP() << kPlayer << " cannot run programs here";
        for (const std::string& folder : {folder_, kScoreDir}) {
            // Asks as the player whether the folder can be entered; a closed parent folder would
            // otherwise look like a failure of the helper.
            const Outcome reach = run({.arguments = {"-x", folder}, .user = player_, .program = "/usr/bin/test"});
            if (reach.status != 0) GTEST_SKIP() << kPlayer << " cannot reach " << folder;
        }
    }
    void TearDown() override {
        // Still empty when SetUp() skipped before choosing the folder.
        if (!folder_.empty()) fs::remove_all(folder_);
        SaveHelper::TearDown();
    }

    const passwd* player_ = nullptr;
    gid_t games_ = 0;
    std::string folder_;
    std::string helper_;
    std::string plainCopy_;
};

TEST_F(SetGroupIdSaveHelper, aPlayerOutsideGamesSavesOnlyThroughIt) {
    int groupCount = 64;
    std::vector<gid_t> groups(static_cast<size_t>(groupCount));
    ::getgrouplist(kPlayer, player_->pw_gid, groups.data(), &groupCount);
    groups.resize(static_cast<size_t>(std::max(groupCount, 0)));
    // Looks at the account itself. run() drops the supplementary groups anyway, so a member of
    // games would go unnoticed in the calls below.
    ASSERT_EQ(std::count(groups.begin(), groups.end(), games_), 0) << kPlayer << " is in games";

    // Reads as "the path is not empty and the file is writable", so test ends with 0 just when the
    // player could write the file directly.
    const Outcome direct = run({.arguments = {kScoreFile, "-a", "-w", kScoreFile}, .user = player_,
                                .program = "/usr/bin/test"});
    EXPECT_NE(direct.status, 0) << kPlayer << " may write the score file from a shell";

    EXPECT_EQ(run({.arguments = {"Bob", "120"}, .user = player_, .program = helper_}).status, 0);
    EXPECT_EQ(bytesOf(kScoreFile), kBefore + "Bob   120\r\n");
    EXPECT_EQ(run({.arguments = {"Bob\n", "120"}, .user = player_, .program = helper_}).status, kNotSaved);
    EXPECT_EQ(run({.arguments = {"Bob", "120", kScoreDir + "/other.txt"}, .user = player_, .program = helper_}).status,
              kNotSaved);
    EXPECT_EQ(bytesOf(kScoreFile), kBefore + "Bob   120\r\n");
}

TEST_F(SetGroupIdSaveHelper, theLoaderTakesNoLibraryFromThePlayer) {
    const std::string libraries = folder_ + "/libraries";
    fs::create_directories(libraries);
    // Under these names the loader would take the intruder for the libraries the helper needs, if
    // it searched this folder.
    fs::copy_file(INTRUDER, libraries + "/libstdc++.so.6");
    fs::copy_file(INTRUDER, libraries + "/libc.so.6");
    ::chmod(libraries.c_str(), 0755);
    const std::vector<std::string> hostile = {"LD_PRELOAD="s + INTRUDER, "LD_LIBRARY_PATH=" + libraries};

    // The intruder does get in where the loader trusts the environment.
    EXPECT_EQ(run({.arguments = {"Bob", "120"}, .environment = {"LD_PRELOAD="s + INTRUDER}, .program = plainCopy_}).status,
              0);
    // The intruder writes while it is being loaded, before main, so its line comes first. Without
    // this proof the next check would pass even with an intruder that does nothing.
    EXPECT_EQ(bytesOf(kScoreFile), kBefore + "EVIL   1\r\nBob   120\r\n") << "the intruder does not work";

    writeFile(kScoreFile, kBefore, 0664);
    // Real and effective group differ here, so the loader runs in its secure mode and ignores the
    // library folder and the preload path.
    EXPECT_EQ(run({.arguments = {"Bob", "120"}, .environment = hostile, .user = player_, .program = helper_}).status, 0);
    EXPECT_EQ(bytesOf(kScoreFile), kBefore + "Bob   120\r\n");
}

// The fields of a line of /proc/PID/status, such as "Gid".
std::vector<std::string> statusFields(pid_t pid, const std::string& name) {
    // A process that is gone gives an empty list. "Gid" gives four values: the real, effective,
    // saved and file-system group.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::vector<std::string> fields;
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with(name + ":")) continue;
        std::istringstream values(line.substr(name.size() + 1));
        for (std::string value; values >> value;) fields.push_back(value);
    }
    return fields;
}

bool holdsOpen(pid_t pid, const std::string& path) {
    std::error_code error;
    // With the error code, a process that has ended or can't be looked into gives no entries
    // instead of an exception. The links hold resolved paths, so `path` must itself contain no
    // symbolic links to match.
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
        if (fs::read_symlink(entry.path(), error) == path) return true;
    return false;
}

// Caught waiting for another writer, after its files are open and before it
// writes: by then the helper holds the player's group alone, and stays out of
// the player's reach.
TEST_F(SetGroupIdSaveHelper, givesUpTheGroupOnceItsFilesAreOpenAndBeforeItWrites) {
    // Optional, so that the lock can be let go in the middle of the test, after the helper has
    // been looked at.
    std::optional<HeldLock> otherWriter;
    otherWriter.emplace(kWritersLock, LOCK_EX, std::chrono::seconds(20));
    const Started helper = start({.arguments = {"Bob", "120"}, .user = player_, .program = helper_});
    bool caught = false;
    // Looks about once a millisecond, up to 1000 times, which ends before the helper's two seconds
    // of waiting are over.
    for (int i = 0; i < 1000 && !caught; ++i) {
        caught = holdsOpen(helper.child, kScoreFile) && holdsOpen(helper.child, kWritersLock);
        if (!caught) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(caught) << "the helper never held both files open";
    const std::string player = std::to_string(player_->pw_gid);
    // The saved group counts too: were it still games, the helper could take the group back.
    EXPECT_EQ(statusFields(helper.child, "Gid"), (std::vector<std::string>{player, player, player, player}));
    struct stat status;
    ASSERT_EQ(::stat(("/proc/" + std::to_string(helper.child) + "/status").c_str(), &status), 0);
    // Linux gives these files to root when a process is not dumpable, although the helper runs
    // under the player's user ID.
    EXPECT_EQ(status.st_uid, 0u) << "the helper can be dumped or traced by the player";
    EXPECT_EQ(bytesOf(kScoreFile), kBefore);
    // Returns after the lock is released, so the waiting helper can write and wait() gets its
    // normal end.
    otherWriter.reset();
    EXPECT_EQ(wait(helper).status, 0);
    EXPECT_EQ(bytesOf(kScoreFile), kBefore + "Bob   120\r\n");
}

TEST_F(SetGroupIdSaveHelper, refusesANameWithTheEightBitEscape) {
    // The same refusal as for the ordinary program, now through the installed copy and as the
    // player.
    EXPECT_EQ(run({.arguments = {"\x9B" "2J", "120"}, .user = player_, .program = helper_}).status, kNotSaved);
    EXPECT_EQ(bytesOf(kScoreFile), kBefore);
}

// The player limits the file's size to a few bytes above what it holds and
// kills the helper the moment the file grows, again and again: every line
// stays whole.
TEST_F(SetGroupIdSaveHelper, savesKilledOrLimitedByThePlayerLeaveOnlyWholeLines) {
    constexpr int kTries = 300;
    int refused = 0, saved = 0, killed = 0;
    for (int i = 0; i < kTries; ++i) {
        // Measured anew for each try, because saved lines and some killed ones make the file grow.
        const off_t size = static_cast<off_t>(fs::file_size(kScoreFile));
        // The line takes 11 bytes and the limit leaves 1 to 12: with i % 12 up to 9 it doesn't
        // fit, with 10 or 11 it does. The 300 tries go through this 25 times.
        const Started helper = start({.arguments = {"99999", "7"},
                                      .fileSizeLimit = static_cast<rlim_t>(size + 1 + i % 12),
                                      .user = player_,
                                      .program = helper_});
        // Looks at the size as often as it can, and at the helper now and
        // then, which costs more.
        for (unsigned look = 1;; ++look) {
            struct stat now;
            // A change of size means the write has begun, so the kill lands as close to it as this
            // loop can manage. If the helper has already ended, the signal changes nothing and its
            // real status is still there to collect.
            if (::stat(kScoreFile.c_str(), &now) == 0 && now.st_size != size) {
                ::kill(helper.child, SIGKILL);
                break;
            }
            // Stays zero when waitid finds nothing, so a process ID in it means the helper has
            // ended. WNOHANG keeps the loop turning, and WNOWAIT leaves the child for wait() to
            // reap.
            siginfo_t ended{};
            if (look % 64 == 0 &&
                (::waitid(P_PID, static_cast<id_t>(helper.child), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 ||
                 ended.si_pid != 0))
                break;
        }
        const Outcome outcome = wait(helper);
        // A helper that finishes before the signal arrives counts as saved, so the split between
        // saved and killed depends on timing.
        if (outcome.status == 27) ++refused;
        else if (outcome.status == 0) ++saved;
        else if (outcome.status == 1000 + SIGKILL) ++killed;
        else ADD_FAILURE() << "the helper ended with " << outcome.status;
    }
    const std::string bytes = bytesOf(kScoreFile);
    std::istringstream lines(bytes);
    size_t count = 0;
    // getline takes the line feed and leaves the carriage return. A torn line, or one joined to
    // the next, matches neither text.
    for (std::string line; std::getline(lines, line); ++count)
        EXPECT_TRUE(line == "Ann   700\r" || line == "99999   7\r") << "line " << count << ": " << line;
    // getline also accepts a last line without its line feed, so the end of the file needs its own
    // check.
    EXPECT_TRUE(bytes.ends_with("\r\n"));
    // Shows that the limit really came into play. Saved and killed have no such minimum, as they
    // hang on timing.
    EXPECT_GT(refused, 0);
    EXPECT_EQ(refused + saved + killed, kTries);
    std::cout << kTries << " tries: " << refused << " refused over the limit, " << saved << " saved, " << killed
              << " killed; " << count << " whole lines\n";
}
