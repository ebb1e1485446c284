#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const std::string kScoreDir = SCORE_DIR;
const std::string kScoreFile = kScoreDir + "/save.txt";
const std::string kBefore = "Ann   700\r\n";
constexpr int kNotSaved = 250;
constexpr const char* kPlayer = "flurrybash-player";

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::string& path, const std::string& bytes, mode_t mode) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ::chmod(path.c_str(), mode);
}

// What a caller of the helper controls.
struct Call {
    std::vector<std::string> arguments;  // after the program's name
    std::vector<std::string> environment;
    std::optional<rlim_t> fileSizeLimit;
    bool standardDescriptorsClosed = false;
    bool noProgramName = false;
    const passwd* user = nullptr;
    std::string program = HELPER;
};

struct Outcome {
    int status;  // the exit status, or 1000 + the signal that ended it
    std::chrono::milliseconds took;
};

Outcome run(const Call& call) {
    std::vector<std::string> argumentTexts{call.program};
    argumentTexts.insert(argumentTexts.end(), call.arguments.begin(), call.arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argumentTexts) argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<std::string> environmentTexts = call.environment;
    std::vector<char*> envp;
    for (std::string& text : environmentTexts) envp.push_back(text.data());
    envp.push_back(nullptr);
    char* const* const arguments = call.noProgramName ? argv.data() + argv.size() - 1 : argv.data();

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        if (call.user && (::setgroups(0, nullptr) != 0 || ::setresgid(call.user->pw_gid, call.user->pw_gid, call.user->pw_gid) != 0 ||
                          ::setresuid(call.user->pw_uid, call.user->pw_uid, call.user->pw_uid) != 0))
            ::_exit(126);
        if (call.fileSizeLimit) {
            const rlimit limit{*call.fileSizeLimit, *call.fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (call.standardDescriptorsClosed) {
            for (int fd = 0; fd <= 2; ++fd) ::close(fd);
        }
        ::execve(call.program.c_str(), arguments, envp.data());
        ::_exit(127);
    }
    int waitStatus = 0;
    ::waitpid(child, &waitStatus, 0);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return {WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 1000 + WTERMSIG(waitStatus), took};
}

// A fresh score folder at the helper's fixed path, holding one line.
class SaveHelper : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(kScoreDir);
        fs::create_directories(kScoreDir);
        ::chmod(kScoreDir.c_str(), 0755);
        writeFile(kScoreFile, kBefore, 0644);
    }
    void TearDown() override { fs::remove_all(kScoreDir); }
};

}  // namespace

TEST_F(SaveHelper, appendsTheGamesLineAndNothingElse) {
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    };
    const Case cases[] = {
        {{"Bob", "120"}, "Bob   120\r\n"},
        {{"", "0"}, "     0\r\n"},
        {{"\xE9l\xE8ve", "700"}, "\xE9l\xE8ve   700\r\n"},
        {{"\xA0\xFF", "40"}, "\xA0\xFF   40\r\n"},
    };
    for (const Case& c : cases) {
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
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run({.arguments = c.arguments}).status, kNotSaved) << c.what;
        EXPECT_EQ(bytesOf(kScoreFile), kBefore) << c.what;
    }
    EXPECT_EQ(run({.arguments = {"Bob", "40"}, .noProgramName = true}).status, kNotSaved) << "no program name";
    EXPECT_EQ(bytesOf(kScoreFile), kBefore);
}

TEST_F(SaveHelper, writesOnlyToARegularFileAtItsPathAndNeverBlocksOnOne) {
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
        SetUp();
        writeFile(victim, kBefore, 0644);
        c.prepare();
        const Outcome outcome = run({.arguments = {"Bob", "120"}});
        EXPECT_EQ(outcome.status, c.status) << c.what;
        EXPECT_LT(outcome.took.count(), 1000) << c.what;
        EXPECT_EQ(bytesOf(victim), kBefore) << c.what;
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(kScoreFile))) << c.what << ": the helper made a file";
    }
    fs::remove(victim);
}

TEST_F(SaveHelper, aLockHeldByAnotherProgramFailsTheSaveAfterTwoSeconds) {
    const int holder = ::open(kScoreFile.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    const Outcome held = run({.arguments = {"Bob", "120"}});
    EXPECT_EQ(held.status, 11);
    EXPECT_GE(held.took.count(), 1900);
    EXPECT_LT(held.took.count(), 4000);
    EXPECT_EQ(bytesOf(kScoreFile), kBefore);
    ::close(holder);
    EXPECT_EQ(run({.arguments = {"Bob", "120"}}).status, 0);
    EXPECT_EQ(bytesOf(kScoreFile), kBefore + "Bob   120\r\n");
}

TEST_F(SaveHelper, aFileSizeLimitBelowTheNewLineFailsWithError27AndLeavesTheFile) {
    const rlim_t size = kBefore.size();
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
    };
    for (const Call& c : cases) {
        writeFile(kScoreFile, kBefore, 0644);
        EXPECT_EQ(run(c).status, 0);
        EXPECT_EQ(bytesOf(kScoreFile), kBefore + "Bob   120\r\n");
    }
}

// The copy installed set-group-ID games, run by a user outside games: the
// package's situation.
class SetGroupIdSaveHelper : public SaveHelper {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "making a set-group-ID program and a user needs root";
        const group* games = ::getgrnam("games");
        if (!games) GTEST_SKIP() << "this system has no group games";
        games_ = games->gr_gid;
        if (!::getpwnam(kPlayer))
            std::system(("useradd --create-home --shell /bin/bash "s + kPlayer + " >/dev/null 2>&1").c_str());
        player_ = ::getpwnam(kPlayer);
        if (!player_) GTEST_SKIP() << "could not make the user " << kPlayer;
        SaveHelper::SetUp();
        ::chown(kScoreFile.c_str(), 0, games_);
        ::chmod(kScoreFile.c_str(), 0664);

        folder_ = std::string(WORK_DIR) + "/set-group-id";
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        ::chmod(folder_.c_str(), 0755);
        helper_ = folder_ + "/save-score";
        plainCopy_ = folder_ + "/plain-save-score";
        fs::copy_file(SET_GROUP_ID_HELPER, helper_);
        fs::copy_file(SET_GROUP_ID_HELPER, plainCopy_);
        ::chown(helper_.c_str(), 0, games_);
        ::chmod(helper_.c_str(), 02755);
        if (run({.user = player_, .program = "/bin/true"}).status != 0)
            GTEST_SKIP() << kPlayer << " cannot run programs here";
        for (const std::string& folder : {folder_, kScoreDir}) {
            const Outcome reach = run({.arguments = {"-x", folder}, .user = player_, .program = "/usr/bin/test"});
            if (reach.status != 0) GTEST_SKIP() << kPlayer << " cannot reach " << folder;
        }
    }
    void TearDown() override {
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
    ASSERT_EQ(std::count(groups.begin(), groups.end(), games_), 0) << kPlayer << " is in games";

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
    fs::copy_file(INTRUDER, libraries + "/libstdc++.so.6");
    fs::copy_file(INTRUDER, libraries + "/libc.so.6");
    ::chmod(libraries.c_str(), 0755);
    const std::vector<std::string> hostile = {"LD_PRELOAD="s + INTRUDER, "LD_LIBRARY_PATH=" + libraries};

    // The intruder does get in where the loader trusts the environment.
    EXPECT_EQ(run({.arguments = {"Bob", "120"}, .environment = {"LD_PRELOAD="s + INTRUDER}, .program = plainCopy_}).status,
              0);
    EXPECT_EQ(bytesOf(kScoreFile), kBefore + "EVIL   1\r\nBob   120\r\n") << "the intruder does not work";

    writeFile(kScoreFile, kBefore, 0664);
    EXPECT_EQ(run({.arguments = {"Bob", "120"}, .environment = hostile, .user = player_, .program = helper_}).status, 0);
    EXPECT_EQ(bytesOf(kScoreFile), kBefore + "Bob   120\r\n");
}
