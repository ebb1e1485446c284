// What the game tells a screen reader that the screen does not show: where a
// saved score landed in the table, and why a closed window plays on.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/game/game_test_support.h"
#include "tests/support/temp_dir.h"

using E = Element;

namespace {

std::string lines(const std::vector<std::pair<std::string, int>>& records) {
    std::string text;
    for (const auto& [name, score] : records) text += name + "   " + std::to_string(score) + "\r\n";
    return text;
}

// A file of `count` scores above 500.
std::string higherScores(int count) {
    std::vector<std::pair<std::string, int>> records;
    for (int i = 0; i < count; ++i) records.emplace_back("Hi" + std::to_string(i % 10), 1000 + i);
    return lines(records);
}

}  // namespace

// The rank is the first line of the player's name and score, counted from the
// top of the list as it shows, out of the table's rows.
TEST(RankSentence, tellsWhereTheSavedScoreLandsInTheListAsShown) {
    struct Case {
        const char* what;
        std::string file;
        std::string typedName;
        int32_t score;
        std::string sentence;
    };
    const Case cases[] = {
        {"a first save, under the field's start text", "", "Player Name", 40, "Your score 40 is 1st of 1."},
        {"below a better score and after an equal one saved earlier", lines({{"Bob", 120}, {"Ann", 130}}),
         "Annett", 120, "Your score 120 is 3rd of 3."},
        {"the same name and score saved before: the first such line", lines({{"Annet", 120}, {"Bob", 300}}),
         "Annett", 120, "Your score 120 is 2nd of 3."},
        {"a one-letter name, padded as it is written", lines({{"Bob", 10}}), "A", 120,
         "Your score 120 is 1st of 2."},
        {"an empty name", lines({{"Bob", 10}}), "", 7, "Your score 7 is 2nd of 2."},
        {"a name beyond ASCII", lines({{"Bob", 500}}), "Zoë", 50, "Your score 50 is 2nd of 2."},
        {"11th", higherScores(10), "Eve", 10, "Your score 10 is 11th of 11."},
        {"12th", higherScores(11), "Eve", 10, "Your score 10 is 12th of 12."},
        {"13th", higherScores(12), "Eve", 10, "Your score 10 is 13th of 13."},
        {"21st", higherScores(20), "Eve", 10, "Your score 10 is 21st of 21."},
        {"22nd", higherScores(21), "Eve", 10, "Your score 10 is 22nd of 22."},
        {"23rd", higherScores(22), "Eve", 10, "Your score 10 is 23rd of 23."},
        {"101st", higherScores(100), "Eve", 10, "Your score 10 is 101st of 101."},
        {"111th", higherScores(110), "Eve", 10, "Your score 10 is 111th of 111."},
    };
    for (const Case& c : cases) {
        TempDir dir;
        VirtualHost host;
        TForm1& form = host.form();
        host.useScoreFile(dir.write("save.txt", c.file));
        host.at(5, [&] {
            reachResultScreen(host, c.score);
            form.setEdit1TextFromPlayer(c.typedName);
        });
        host.clickAt(20, E::Label10);
        host.runUntil(100);
        ASSERT_EQ(host.notices.size(), 1u) << c.what;
        EXPECT_EQ(host.notices[0].second, c.sentence) << c.what;
    }
}

// The sentence goes out once the saved-score view is drawn and the focus has
// moved there, so that a reader says it after what the new focus reads; a
// table failure says nothing; HIGHSCORES, which saves nothing, says nothing.
TEST(RankSentence, comesAfterTheFocusMovesAndOnlyAfterASave) {
    {
        TempDir dir;
        VirtualHost host;
        host.useScoreFile(dir.write("save.txt", ""));
        host.at(5, [&] { reachResultScreen(host, 40); });
        host.clickAt(20, E::Label10);
        host.runUntil(100);
        ASSERT_EQ(host.notices.size(), 1u);
        ASSERT_FALSE(host.focusMoves.empty());
        EXPECT_EQ(host.focusMoves.back().first, host.notices[0].first);
        EXPECT_GE(host.notices[0].first, 20u);
    }
    {
        TempDir dir;
        VirtualHost host;
        host.useScoreFile(dir.write("save.txt", "Bob   120\r\nAnn   x\r\n"));
        host.at(5, [&] { reachResultScreen(host, 40); });
        host.clickAt(20, E::Label10);
        host.runUntil(100);
        EXPECT_EQ(host.failureBoxes.size(), 1u) << "the damaged line fails the table";
        EXPECT_TRUE(host.notices.empty());
    }
    {
        TempDir dir;
        VirtualHost host;
        host.useScoreFile(dir.write("save.txt", "Bob   120\r\n"));
        host.clickAt(20, E::Label15);
        host.runUntil(100);
        EXPECT_TRUE(host.form().visible(E::Memo1));
        EXPECT_TRUE(host.notices.empty());
    }
}

// Closing the window during a game ends the program only when the game is
// over, as designed; a reader hears why, once.
TEST(ClosingNotice, isSaidOnceDuringAGameAndNeverOutsideOne) {
    struct Case {
        const char* what;
        std::vector<uint64_t> closes;  // after the click on a character
        size_t notices;
    };
    const Case cases[] = {
        {"closed once in round one", {5000}, 1},
        {"closed three times, in rounds one, two and three", {5000, 20000, 40000}, 1},
        {"closed on the title screen", {}, 0},
    };
    for (const Case& c : cases) {
        VirtualHost host;
        const bool onTitle = c.closes.empty();
        if (onTitle) {
            host.closeAt(10);
        } else {
            startGame(host, 10, 20, true);
            for (uint64_t at : c.closes) host.closeAt(20 + at);
        }
        host.runUntilIdle();
        EXPECT_TRUE(host.endRequested()) << c.what;
        EXPECT_EQ(host.notices.size(), c.notices) << c.what;
        for (const auto& [at, sentence] : host.notices) {
            EXPECT_EQ(sentence, "The window closes when this game is over.") << c.what;
            EXPECT_EQ(at, 20 + c.closes.front()) << c.what << ": said as the window was closed";
        }
        if (!onTitle) {
            EXPECT_TRUE(host.form().visible(E::Edit1)) << c.what << ": the game played on to its end";
        }
    }
}
