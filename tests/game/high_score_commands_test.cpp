/*
 * Checks saving a score and showing the table against real files in a temporary directory. Each
 * test points a fresh VirtualHost at a score file, or at none, clicks the command, and then
 * compares the failure boxes, the visible elements, the list's lines and, for saves, the file. The
 * save tests first put the form on the result screen with reachResultScreen, so no game has to
 * run.
 */
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/game/game_test_support.h"
#include "tests/support/temp_dir.h"

using E = Element;

TEST(SaveScore, firstSaveWithTheStartNameAppendsItsLineAndShowsTheTable) {
    TempDir dir;
    VirtualHost host;
    host.useScoreFile(dir.write("save.txt", ""));
    reachResultScreen(host, 40);
    click(host, E::Label10);
    EXPECT_TRUE(host.failureBoxes.empty());
    // The file holds the name cut to five characters, three spaces and the score; the list pads
    // the name to five instead, so that the dashes line up.
    EXPECT_EQ(dir.read("save.txt"), "Playe   40\r\n");
    EXPECT_EQ(host.form().memo1().lines(), std::vector<std::string>{"Playe  -  40"});
    EXPECT_EQ(visibleSet(host.form()), kSavedScoreView);
}

TEST(SaveScore, tableGrowsAndKeepsTheEmptyLinesOfEarlierShowings) {
    TempDir dir;
    VirtualHost host;
    host.useScoreFile(dir.write("save.txt", "Bob   120\r\nPlaye   40\r\nAnn   120\r\n"));
    click(host, E::Label15);
    click(host, E::Label15);
    // A showing leaves as many empty lines below the table as the list held before it: none after
    // the first click, three after the second. Bob and Ann tie at 120 and keep their order in the
    // file.
    EXPECT_EQ(host.form().memo1().lines(),
              (std::vector<std::string>{"Bob    -  120", "Ann    -  120", "Playe  -  40", "", "", ""}));
    reachResultScreen(host, 70);
    host.form().setEdit1TextFromPlayer("Zed the great");
    click(host, E::Label10);
    // The list held six lines, so four entries are now followed by six empty ones.
    EXPECT_EQ(host.form().memo1().lines(),
              (std::vector<std::string>{"Bob    -  120", "Ann    -  120", "Zed t  -  70", "Playe  -  40", "", "", "",
                                        "", "", ""}));
}

TEST(SaveScore, failuresLeaveTheResultScreenAsItWas) {
    struct Case {
        const char* what;
        // Prepares the disk as well as naming the path, so it runs once per case, on that case's
        // own directory.
        std::function<std::string(const TempDir&)> path;
        const char* box;
        const char* fileAfter;  // nullptr: no file
    };
    const std::vector<Case> cases{
        {"no score file", [](const TempDir& d) { return d.path() + "/save.txt"; }, "File not found.", nullptr},
        {"no folder", [](const TempDir& d) { return d.path() + "/gone/save.txt"; }, "Invalid filename.", nullptr},
        {"a folder at the path",
         [](const TempDir& d) {
             mkdir((d.path() + "/save.txt").c_str(), 0755);
             return d.path() + "/save.txt";
         },
         "File access denied.", nullptr},
        {"a damaged line read back", [](const TempDir& d) { return d.write("save.txt", "Bob   12x\r\n"); },
         "Invalid numeric input.", "Bob   12x\r\nPlaye   40\r\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        VirtualHost host;
        host.useScoreFile(c.path(dir));
        reachResultScreen(host, 40);
        click(host, E::Label10);
        EXPECT_EQ(host.failureBoxes, std::vector<std::string>{c.box}) << c.what;
        // The whole result screen must be back, SAVE SCORE and the name field included.
        EXPECT_EQ(visibleSet(host.form()), kResultScreen) << c.what;
        EXPECT_TRUE(host.form().memo1().lines().empty()) << c.what;
        if (c.fileAfter) {
            // The new line is appended before the file is read back, so it stays in the file
            // although the table could not be shown.
            EXPECT_EQ(dir.read("save.txt"), c.fileAfter) << c.what;
        }
    }
}

TEST(HighScores, failureOnTheTitleScreenLeavesOnlyTheCommands) {
    VirtualHost host;
    // No score file was set on this host, which gives the same box as a path in a folder that does
    // not exist.
    click(host, E::Label15);
    EXPECT_EQ(host.failureBoxes, std::vector<std::string>{"Invalid filename."});
    EXPECT_EQ(visibleSet(host.form()), (std::set<Element>{E::Label4, E::Label8, E::Label9, E::Label15}));
    EXPECT_EQ(host.form().text(E::Label4), "");
}

TEST(HighScores, emptyFileShowsTheHeadingAndAnEmptyList) {
    TempDir dir;
    VirtualHost host;
    host.useScoreFile(dir.write("save.txt", ""));
    click(host, E::Label15);
    // A file without lines is a valid, empty table, unlike a missing one.
    EXPECT_TRUE(host.failureBoxes.empty());
    EXPECT_EQ(visibleSet(host.form()), kHighScoreView);
    EXPECT_TRUE(host.form().memo1().lines().empty());
}
