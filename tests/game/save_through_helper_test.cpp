/*
 * Exercises saving a score when the game's own append is refused and a separate helper program
 * must write the line. SharedScores supplies a real score file and shell scripts in the helper's
 * place; the tests wire them into a VirtualHost with useScoreFile, bring up the result screen and
 * click Label10. The outcome is read from the script's call log, the score file, the failure boxes
 * and the visible elements. Where a refusal is wanted, it comes from refusedOwnAppend or, in one
 * test, from real file rights.
 */
#include <pwd.h>
#include <csignal>
#include <string>
#include <vector>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "base/save_helper_rules.h"
#include "tests/game/game_test_support.h"
#include "tests/support/temp_dir.h"

using E = Element;

namespace {

// The player's own append, refused as it is for a player outside the group
// that may write the shared file.
void refusedOwnAppend(const std::string&, std::string_view, int32_t) { throw PermissionFailure(); }

// The file rights of an ordinary user for this thread alone, so the game's
// own open of a root-owned file is refused while the helpers it starts run
// with root's rights: exec resets them to the process's own.
class FilesAsOrdinaryUser {
public:
    // Without root or an account called nobody this returns early and acting() stays false, so a
    // test has to check acting() before relying on the refusal.
    FilesAsOrdinaryUser() {
        const passwd* nobody = ::getpwnam("nobody");
        if (::geteuid() != 0 || !nobody) return;
        ::setfsgid(nobody->pw_gid);
        ::setfsuid(nobody->pw_uid);
        // setfsuid reports no error; it returns the previous id. The call with -1 changes nothing
        // and so reads back the id now in force, which shows whether the switch took effect.
        acting_ = static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1))) == nobody->pw_uid;
    }
    ~FilesAsOrdinaryUser() {
        ::setfsuid(0);
        ::setfsgid(0);
    }
    FilesAsOrdinaryUser(const FilesAsOrdinaryUser&) = delete;
    FilesAsOrdinaryUser& operator=(const FilesAsOrdinaryUser&) = delete;
    bool acting() const { return acting_; }

private:
    bool acting_ = false;
};

// A score folder that root may write and everyone may read, and stand-ins for
// the helper: shell scripts that note their arguments and end as told.
class SharedScores {
public:
    SharedScores() {
        ::chmod(dir_.path().c_str(), 0755);
        scoreFile = dir_.write("save.txt", "Ann   700\r\n");
        ::chmod(scoreFile.c_str(), 0644);
    }
    // Writes a new numbered script and returns its path. The script first appends its arguments to
    // the log, each followed by a bar, so Bob and 120 become the line "Bob|120|". The body comes
    // last, so its exit decides the status the game sees.
    std::string standIn(const std::string& body) {
        const std::string path = dir_.file("stand-in-" + std::to_string(++standIns_));
        std::ofstream(path) << "#!/bin/sh\nprintf '%s|' \"$@\" >>" << calls() << "\nprintf '\\n' >>" << calls()
                            << "\n" << body << "\n";
        ::chmod(path.c_str(), 0755);
        return path;
    }
    std::string calls() const { return dir_.file("calls"); }
    // The first script that runs creates the log, so a missing file means no call and reads as
    // empty.
    std::string callLog() const { return std::filesystem::exists(calls()) ? dir_.read("calls") : ""; }
    std::string scores() const { return dir_.read("save.txt"); }
    std::string file(const std::string& name) const { return dir_.file(name); }

    std::string scoreFile;

private:
    TempDir dir_;
    int standIns_ = 0;
};

}  // namespace

TEST(SaveThroughHelper, aRefusedOpenHandsTheLineToTheHelperAndItsStatusDecidesTheBox) {
    struct Case {
        const char* what;
        const char* standInBody;  // nullptr: no helper installed
        const char* box;          // nullptr: saved, no box
        const char* calls;
    };
    // Statuses 11 and 27 reach the box as the same number, and 203 becomes number 5. Status 250
    // and death by a signal both end in the box that the game shows when no helper is there.
    const Case cases[] = {
        {"no helper beside the program", nullptr, "File access denied.", ""},
        {"the helper saved", "printf 'Bob   120\\r\\n' >>SCORES; exit 0", nullptr, "Bob|120|\n"},
        {"the helper refused", "exit 250", "File access denied.", "Bob|120|\n"},
        {"another program holds the lock", "exit 11", "I/O error 11.", "Bob|120|\n"},
        {"a file-size limit", "exit 27", "I/O error 27.", "Bob|120|\n"},
        {"the score file vanished", "exit 2", "File not found.", "Bob|120|\n"},
        {"a disk error of number 5", "exit 203", "I/O error 5.", "Bob|120|\n"},
        {"the helper killed", "kill -KILL $$", "File access denied.", "Bob|120|\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SharedScores shared;
        VirtualHost host;
        std::string helper;
        if (c.standInBody) {
            std::string body = c.standInBody;
            // The score file's path is known only once shared exists, so the table carries a
            // placeholder for it.
            if (const size_t at = body.find("SCORES"); at != std::string::npos) body.replace(at, 6, shared.scoreFile);
            helper = shared.standIn(body);
        }
        host.useScoreFile(shared.scoreFile, helper, refusedOwnAppend);
        reachResultScreen(host, 120);
        host.form().setEdit1TextFromPlayer("Bob");
        click(host, E::Label10);

        EXPECT_EQ(shared.callLog(), c.calls);
        if (c.box) {
            EXPECT_EQ(host.failureBoxes, std::vector<std::string>{c.box});
            EXPECT_EQ(visibleSet(host.form()), kResultScreen);
            EXPECT_EQ(shared.scores(), "Ann   700\r\n");
        } else {
            EXPECT_TRUE(host.failureBoxes.empty()) << host.failureBoxes.front();
            EXPECT_EQ(visibleSet(host.form()), kSavedScoreView);
            // Bob's line was written by the script and not by the game, so its presence shows that
            // the table was read from the file after the helper wrote to it.
            EXPECT_EQ(host.form().memo1().lines(), (std::vector<std::string>{"Ann    -  700", "Bob    -  120"}));
        }
    }
}

// The open refused for real, by the file's rights: the path the installed
// game takes for a player outside the group.
TEST(SaveThroughHelper, anOpenTheFileRightsRefuseGoesToTheHelper) {
    SharedScores shared;
    VirtualHost host;
    host.useScoreFile(shared.scoreFile, shared.standIn("printf 'Bob   120\\r\\n' >>" + shared.scoreFile));
    reachResultScreen(host, 120);
    host.form().setEdit1TextFromPlayer("Bob");
    // Made last, so the folder, score file and script belong to root, and destroyed first, so
    // root's rights are back before the other two objects clean up.
    const FilesAsOrdinaryUser ordinary;
    if (!ordinary.acting()) GTEST_SKIP() << "needs root to act as an ordinary user";
    click(host, E::Label10);
    EXPECT_TRUE(host.failureBoxes.empty()) << host.failureBoxes.front();
    EXPECT_EQ(shared.callLog(), "Bob|120|\n");
    EXPECT_EQ(shared.scores(), "Ann   700\r\nBob   120\r\n");
    EXPECT_EQ(visibleSet(host.form()), kSavedScoreView);
}

TEST(SaveThroughHelper, aHelperMissingAtItsPathLeavesTheGamesOwnFailure) {
    SharedScores shared;
    VirtualHost host;
    host.useScoreFile(shared.scoreFile, shared.file("no-such-helper"), refusedOwnAppend);
    reachResultScreen(host, 40);
    click(host, E::Label10);
    EXPECT_EQ(host.failureBoxes, std::vector<std::string>{"File access denied."});
    EXPECT_EQ(shared.scores(), "Ann   700\r\n");
}

TEST(SaveThroughHelper, aPlayerWhoMayWriteTheFileSavesWithoutTheHelper) {
    SharedScores shared;
    VirtualHost host;
    host.useScoreFile(shared.scoreFile, shared.standIn("exit 0"));
    reachResultScreen(host, 40);
    click(host, E::Label10);
    EXPECT_TRUE(host.failureBoxes.empty());
    EXPECT_EQ(shared.callLog(), "");
    // The start text "Player Name" is cut to its first five characters, then come three spaces and
    // the score.
    EXPECT_EQ(shared.scores(), "Ann   700\r\nPlaye   40\r\n");
}

// The helper runs in real time while the window's events go on in virtual
// time: the stand-in ends only when a scripted probe lets it.
TEST(SaveThroughHelper, theWindowGoesOnWhileTheHelperRunsAndASecondPressSavesNothing) {
    SharedScores shared;
    VirtualHost host;
    const std::string go = shared.file("go");
    host.useScoreFile(
        shared.scoreFile,
        shared.standIn("while [ ! -s " + go + " ]; do sleep 0.01; done; printf 'Playe   40\\r\\n' >>" + shared.scoreFile),
        refusedOwnAppend);
    reachResultScreen(host, 40);

    bool resultScreenDuringSave = false;
    host.clickAt(10, E::Label10);
    // Falls while the first save still waits for the probe at 100; the log below must show one
    // call.
    host.clickAt(60, E::Label10);
    host.at(100, [&] {
        resultScreenDuringSave = visibleSet(host.form()) == kResultScreen;
        // The temporary stream closes at the end of this statement, which puts the content on disk
        // that the script's -s test waits for. If the click handler blocked until the helper
        // ended, this probe would never run and the script would loop on.
        std::ofstream(go) << "go";
    });
    host.runUntil(200);

    EXPECT_TRUE(resultScreenDuringSave);
    EXPECT_EQ(shared.callLog(), "Playe|40|\n");
    EXPECT_TRUE(host.failureBoxes.empty());
    EXPECT_EQ(shared.scores(), "Ann   700\r\nPlaye   40\r\n");
    EXPECT_EQ(visibleSet(host.form()), kSavedScoreView);

    reachResultScreen(host, 70);
    click(host, E::Label10);
    EXPECT_EQ(shared.callLog(), "Playe|40|\nPlaye|70|\n") << "a save once ended must not hold back the next";
}

TEST(SaveThroughHelper, aGameStartedWithSigchldIgnoredStillLearnsThatTheHelperSaved) {
    SharedScores shared;
    VirtualHost host;
    host.useScoreFile(shared.scoreFile, shared.standIn("printf 'Playe   40\\r\\n' >>" + shared.scoreFile),
                      refusedOwnAppend);
    reachResultScreen(host, 40);
    // With SIGCHLD ignored the kernel discards a child's exit status and waitpid ends in ECHILD,
    // so the game must learn the result in spite of that. The old disposition is put back for
    // later tests.
    const auto before = ::signal(SIGCHLD, SIG_IGN);
    click(host, E::Label10);
    ::signal(SIGCHLD, before);
    EXPECT_TRUE(host.failureBoxes.empty()) << host.failureBoxes.front();
    EXPECT_EQ(shared.scores(), "Ann   700\r\nPlaye   40\r\n");
}
