/*
 * Walks the form through its screens by clicks or direct handler calls, and compares the visible
 * elements with the set each screen should have. It runs in virtual time: clicks and probes are
 * queued for a given millisecond and take effect once runUntil passes it. Game lengths come from
 * shared constants and are counted from the click that picks a character.
 */
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/game/game_test_support.h"
#include "tests/support/temp_dir.h"

using E = Element;

namespace {

// Label4 counts as visible here although its text is empty.
const std::set<Element> kTitleScreen{E::Label3, E::Label5, E::Label4, E::Label8, E::Label9, E::Label15};
const std::set<Element> kPlayerSelect{E::Label14, E::cp, E::rc};

std::set<Element> resultScreen(Element figure) {
    return {E::Label4, figure, E::Label8, E::Label9, E::Edit1, E::Label10};
}

}  // namespace

TEST(Screens, titleScreenShowsTitleStoryAndCommands) {
    VirtualHost host;
    const TForm1& form = host.form();
    EXPECT_EQ(visibleSet(form), kTitleScreen);
    EXPECT_EQ(form.text(E::Label4), "");
    EXPECT_EQ(form.text(E::Label8), "START!");
    const std::string story =
        "Frostvale has been infested with parasites: Hippies!\r\n"
        "And they are everywhere! they want to save the earth\r\n"
        "but all they do is smoke pot and smell funny. You have\r\n"
        "been fighting hippies al your life and its up to you to\r\n"
        "save the town!";
    EXPECT_EQ(form.text(E::Label5), story);
    // 227 characters of text plus four line breaks of two bytes each.
    EXPECT_EQ(form.text(E::Label5).size(), 235u);
    EXPECT_EQ(form.rect(E::Label5).height, 5 * 23);
    EXPECT_EQ(form.edit1Text(), "Player Name");
}

TEST(Screens, startLeadsFromTitleOrHighScoreViewToPlayerSelect) {
    for (bool viaHighScores : {false, true}) {
        VirtualHost host;
        TForm1& form = host.form();
        TempDir scores;
        host.useScoreFile(scores.write("save.txt", "Bob   120\r\n"));
        if (viaHighScores) {
            host.clickAt(5, E::Label15);
            host.runUntil(6);
            EXPECT_EQ(visibleSet(form), (std::set<Element>{E::Label13, E::Memo1, E::Label8, E::Label9,
                                                          E::Label15}));
            EXPECT_EQ(form.memo1().lines(), std::vector<std::string>{"Bob    -  120"});
        }
        host.clickAt(10, E::Label8);
        host.runUntil(11);
        EXPECT_EQ(visibleSet(form), kPlayerSelect);
    }
}

TEST(Screens, resultScreenShowsTheChosenCharacterAndReplayLeadsBackToSelect) {
    for (bool cp : {true, false}) {
        VirtualHost host;
        startGame(host, 0, 10, cp);
        // The cp length serves both characters, which needs an rc game to be over by then as well.
        host.runUntil(10 + kGameLengthCp + 10);
        TForm1& form = host.form();
        const Element figure = cp ? E::cp2 : E::rc2;
        EXPECT_EQ(visibleSet(form), resultScreen(figure)) << (cp ? "cp" : "rc");
        EXPECT_EQ(form.text(E::Label8), "REPLAY!");
        // Nobody clicks during the game, so the score stays 0.
        EXPECT_EQ(form.text(E::Label4), "YOUR SCORE: 0!");

        form.Label8Click();
        EXPECT_EQ(visibleSet(form), kPlayerSelect);
        // Choosing replay does not set the caption back to START!.
        EXPECT_EQ(form.text(E::Label8), "REPLAY!");
    }
}

TEST(Screens, aSecondGameWithTheOtherCharacterShowsOnlyItsFigure) {
    VirtualHost host;
    startGame(host, 0, 10, false);
    // Leaves 100 ms after the first game's end; the start press comes 50 ms before the character
    // is picked.
    const uint64_t secondGame = 10 + kGameLengthRc + 100;
    startGame(host, secondGame - 50, secondGame, true);
    host.runUntil(secondGame + kGameLengthCp + 10);
    EXPECT_EQ(visibleSet(host.form()), resultScreen(E::cp2));
}

TEST(Screens, editFieldKeepsItsTextAcrossScreens) {
    VirtualHost host;
    host.form().setEdit1TextFromPlayer("Zoë");
    startGame(host, 0, 10, true);
    host.runUntil(10 + kGameLengthCp + 10);
    EXPECT_EQ(host.form().edit1Text(), "Zoë");
}

TEST(Screens, exitEndsTheProgramFromEveryScreenItIsVisibleOn) {
    struct Case {
        const char* screen;
        std::function<void(VirtualHost&)> reach;
    };
    const std::vector<Case> cases{
        {"title", [](VirtualHost&) {}},
        {"high scores",
         [](VirtualHost& h) {
             h.clickAt(1, E::Label15);  // no score file: the box reports it, the commands stay
             h.runUntil(2);
         }},
        {"result", [](VirtualHost& h) { startGame(h, 0, 10, true); h.runUntil(10 + kGameLengthCp + 10); }},
        {"saved score",
         [](VirtualHost& h) {
             startGame(h, 0, 10, true);
             h.runUntil(10 + kGameLengthCp + 10);
             // Builds the saved-score view by hand from the result screen, so the case needs no
             // score file and no save.
             h.form().hide(E::Label10);
             h.form().hide(E::Edit1);
             h.form().show(E::Memo1);
             h.form().show(E::Label13);
             h.form().hide(E::Label4);
         }},
    };
    for (const Case& c : cases) {
        VirtualHost host;
        c.reach(host);
        // Stops the test if the command is not on this screen, since the click below would then
        // prove nothing.
        ASSERT_TRUE(host.form().visible(E::Label9)) << c.screen;
        EXPECT_FALSE(host.endRequested()) << c.screen;
        // The cases reach their screens at different times, so the click is set relative to now.
        const uint64_t t = host.now() + 5;
        host.clickAt(t, E::Label9);
        host.runUntil(t + 10);
        EXPECT_TRUE(host.endRequested()) << c.screen;
    }
}

TEST(Screens, exitIsHiddenDuringPlay) {
    VirtualHost host;
    startGame(host, 0, 10, true);
    std::set<Element> shown;
    // Sampled in the middle of play and kept in shown, because by the time runUntil returns the
    // game is over.
    host.at(5000, [&] { shown = visibleSet(host.form()); });
    host.runUntil(10 + kGameLengthCp + 10);
    EXPECT_FALSE(shown.contains(E::Label9));
    EXPECT_FALSE(shown.contains(E::Label8));
    EXPECT_FALSE(shown.contains(E::Label15));
    // Proves that the sample was taken during play; an empty set would pass the three checks above
    // too.
    EXPECT_TRUE(shown.contains(E::A1));
}
