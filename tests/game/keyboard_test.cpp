// The game played by keys alone, on the virtual clock: where the focus goes,
// what Enter, Space, Tab and the throw keys do, and presses that come late.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/game/game_test_support.h"
#include "tests/support/temp_dir.h"

using E = Element;

namespace {

const Key kSpotKeys[3] = {Key::Throw1, Key::Throw2, Key::Throw3};
const Element kZones[3] = {E::HB1, E::HB2, E::HB3};

int spotOf(Element zone) { return static_cast<int>(std::find(kZones, kZones + 3, zone) - kZones); }

// START!, then Tab to cp and Enter, all by keys; returns when the game begins.
uint64_t startGameByKeys(VirtualHost& host) {
    host.keyAt(10, Key::Enter);
    host.keyAt(20, Key::Tab);
    host.keyAt(30, Key::Space);
    return 30;
}

// The result screen of a game with `score`, as the script leaves it.
void showResultScreenAt(VirtualHost& host, uint64_t ms, int32_t score = 0) {
    host.at(ms, [&host, score] {
        TForm1& form = host.form();
        form.Label8Click();
        for (Element e : {E::Label14, E::cp, E::rc}) form.hide(e);
        form.counters.Score = score;
        for (Element e : {E::Label4, E::cp2, E::Label8, E::Label9, E::Edit1, E::Label10}) form.show(e);
    });
}

struct Outcome {
    int32_t score;
    int32_t snowballs;
    std::string resultText;
    bool operator==(const Outcome&) const = default;
};

Outcome outcome(VirtualHost& host) {
    return {host.form().counters.Score, host.form().counters.Snowballs, host.form().text(E::Label4)};
}

}  // namespace

TEST(Keyboard, theTitleScreenStartsOnStartAndTabGoesRoundInReadingOrder) {
    VirtualHost host;
    host.runUntil(5);
    EXPECT_EQ(host.form().focus(), E::Label8);
    const std::pair<Key, Element> steps[] = {
        {Key::Tab, E::Label9}, {Key::Tab, E::Label15}, {Key::Tab, E::Label8},
        {Key::BackTab, E::Label15}, {Key::BackTab, E::Label9},
    };
    for (const auto& [key, expected] : steps) {
        host.form().keyPress(key);
        EXPECT_EQ(host.form().focus(), expected);
    }
}

TEST(Keyboard, aWholeGameByKeysMovesTheFocusAsTheScreenChanges) {
    VirtualHost host;
    const uint64_t gameStart = startGameByKeys(host);
    std::optional<Element> onSelectScreen;
    host.at(15, [&] { onSelectScreen = host.form().focus(); });
    host.runUntilIdle();
    EXPECT_EQ(onSelectScreen, E::rc) << "rc's card comes first, a pixel higher than cp's";
    EXPECT_EQ(host.form().focus(), E::Edit1) << "the result screen starts on the name field";
    EXPECT_TRUE(host.form().visible(E::cp2)) << "Tab and Space chose cp";

    // Every hippie takes the focus to its spot the moment it comes up, and
    // the focus goes nowhere when it goes down; after the last one, straight
    // to the name field.
    int spotsFocused = 0;
    for (size_t i = 0; i < host.focusMoves.size(); ++i) {
        const auto& [at, where] = host.focusMoves[i];
        if (!where || specOf(*where).kind != ElementKind::HitZone) continue;
        const int index = spotsFocused++;
        EXPECT_EQ(at, showStart(true, gameStart, index)) << "hippie " << index;
        ASSERT_LT(i + 1, host.focusMoves.size());
        const std::optional<Element> after = index == 29 ? std::optional(E::Edit1) : std::nullopt;
        EXPECT_EQ(host.focusMoves[i + 1].second, after) << "after hippie " << index;
        EXPECT_EQ(host.focusMoves[i + 1].first, at + static_cast<uint64_t>(roundTimes(true, index / 10).showTime));
    }
    EXPECT_EQ(spotsFocused, 30);
}

// Enter on the focused spot, or the spot's number key, is a click at the
// middle of the spot: it scores a hippie that is up there and is a miss on the
// town otherwise. Each game by keys is played again by mouse at the same
// milliseconds and must end the same.
TEST(Keyboard, keyThrowsHitAndMissExactlyAsClicksAtTheSpotsMiddle) {
    struct Case {
        const char* what;
        int spotShift;       // 0: the spot of the hippie up; 1: the next spot, a miss
        uint64_t delay;      // after the hippie came up
        bool byEnter;        // Enter on the focused spot instead of the number key
        int32_t score;
    };
    const Case cases[] = {
        {"number key on the hippie's spot", 0, 300, false, 100},
        {"number key on another spot", 1, 300, false, 0},
        {"Enter on the focused spot", 0, 300, true, 100},
        {"Enter on the focused spot 20 ms after it came up", 0, 20, true, 100},
        {"number key after the hippie went down", 0, 1900, false, 0},
    };
    for (const Case& c : cases) {
        VirtualHost byKeys;
        const uint64_t gameStart = startGameByKeys(byKeys);
        VirtualHost byMouse;
        byMouse.keyAt(10, Key::Enter);
        byMouse.keyAt(20, Key::Tab);
        byMouse.keyAt(30, Key::Space);
        // Round one's spots as the game shows them, read from a key-less run.
        VirtualHost scout;
        startGameByKeys(scout);
        scout.runUntil(gameStart + 24000);
        std::vector<int> spots;
        for (const auto& [at, where] : scout.focusMoves)
            if (where && specOf(*where).kind == ElementKind::HitZone) spots.push_back(spotOf(*where));
        ASSERT_GE(spots.size(), 10u);
        for (int i = 0; i < 10; ++i) {
            const uint64_t t = showStart(true, gameStart, i) + c.delay;
            const int spot = (spots[static_cast<size_t>(i)] + c.spotShift) % 3;
            if (c.byEnter)
                byKeys.untimedKeyAt(t, Key::Enter);
            else
                byKeys.keyAt(t, kSpotKeys[spot]);
            byMouse.clickAt(t, centreOf(specOf(kZones[spot]).rect).x, centreOf(specOf(kZones[spot]).rect).y);
        }
        byKeys.runUntilIdle();
        byMouse.runUntilIdle();
        EXPECT_EQ(outcome(byKeys), outcome(byMouse)) << c.what;
        EXPECT_EQ(byKeys.form().counters.Score, c.score) << c.what;
    }
}

TEST(Keyboard, aHiddenElementLosesTheFocusAndTakesNoKey) {
    VirtualHost host;
    TForm1& form = host.form();
    host.runUntil(5);
    form.keyPress(Key::Tab);
    form.keyPress(Key::Tab);
    ASSERT_EQ(form.focus(), E::Label15);
    host.at(10, [&] { form.Label8Click(); });
    host.runUntil(20);
    EXPECT_EQ(form.focus(), E::rc) << "START!'s screen hid HIGHSCORES";
    // A key that comes between the hiding and the next drawing still finds
    // the focus on the hidden card and must do nothing.
    host.at(30, [&] {
        form.hide(E::rc);
        EXPECT_TRUE(form.keyPress(Key::Enter));
        EXPECT_TRUE(form.visible(E::cp)) << "no game was started from a hidden card";
    });
    host.runUntil(40);
    EXPECT_EQ(form.focus(), E::cp);
    EXPECT_FALSE(form.timerEnabled(TimerId::Timer2));
}

TEST(Keyboard, theNameFieldAndTheListKeepTheirKeysAndTabLeavesThem) {
    VirtualHost host;
    TForm1& form = host.form();
    showResultScreenAt(host, 5);
    host.runUntil(200);
    ASSERT_EQ(form.focus(), E::Edit1);
    EXPECT_FALSE(form.keyPress(Key::Space)) << "spaces are typed into the field";
    EXPECT_FALSE(form.keyPress(Key::Throw1)) << "digits are typed into the field";
    EXPECT_TRUE(form.keyPress(Key::Tab));
    EXPECT_EQ(form.focus(), E::Label10);
    form.keyPress(Key::BackTab);
    EXPECT_EQ(form.focus(), E::Edit1);
}

// However fast SAVE SCORE is pressed twice, one line is saved: the second
// press finds the command hidden by the first.
TEST(LatePress, saveScorePressedTwiceSavesOneLine) {
    struct Case {
        const char* what;
        std::function<void(VirtualHost&, uint64_t)> pressTwice;
        Element focusAfter = E::Memo1;  // by keys the list, to be read; by mouse REPLAY!, as always
    };
    const Case cases[] = {
        {"Enter twice within one dispatch",
         [](VirtualHost& host, uint64_t t) { host.keyAt(t, Key::Enter), host.keyAt(t, Key::Enter); }},
        {"Enter and Space within one dispatch",
         [](VirtualHost& host, uint64_t t) { host.keyAt(t, Key::Enter), host.keyAt(t, Key::Space); }},
        {"Enter twice 12 ms apart, each passed on 30 ms late by a screen reader, after the save",
         [](VirtualHost& host, uint64_t t) { host.keyAt(t + 30, Key::Enter, t), host.keyAt(t + 60, Key::Enter, t + 12); }},
        {"two accessibility presses queued together",
         [](VirtualHost& host, uint64_t t) {
             host.at(t, [&host] { host.form().activate(E::Label10); });
             host.at(t, [&host] { host.form().activate(E::Label10); });
         }},
        {"a click and then a press queued before it",
         [](VirtualHost& host, uint64_t t) {
             host.clickAt(t, E::Label10);
             host.at(t, [&host] { host.form().activate(E::Label10); });
         },
         E::Label8},
    };
    for (const Case& c : cases) {
        TempDir dir;
        VirtualHost host;
        TForm1& form = host.form();
        host.useScoreFile(dir.write("save.txt", ""));
        showResultScreenAt(host, 5, 40);
        host.keyAt(10, Key::Tab);
        c.pressTwice(host, 20);
        host.runUntil(100);
        EXPECT_EQ(dir.read("save.txt"), "Playe   40\r\n") << c.what;
        EXPECT_TRUE(form.visible(E::Memo1)) << c.what;
        EXPECT_EQ(form.focus(), c.focusAfter) << c.what << ": where the saved-score view starts";
        EXPECT_FALSE(form.visible(E::Label14)) << c.what << ": the second press did not reach REPLAY!";
    }
}

// A key is meant for what had the focus when it went down; a key pressed on
// the new focus, however soon, reaches it: after a save by keys, the list.
TEST(LatePress, aKeyCountsForTheElementThatHadTheFocusWhenItWentDown) {
    struct Case {
        const char* what;
        uint64_t pressedAt;
        bool typedIntoTheList;
    };
    const Case cases[] = {
        {"pressed before SAVE SCORE's press reached the game", 15, false},
        {"pressed the moment the focus came to REPLAY!", 20, true},
        {"pressed after the focus came to REPLAY!", 25, true},
        {"stamped by a clock that is not the tick counter's, far ahead", 60000, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        VirtualHost host(100000);
        TForm1& form = host.form();
        host.useScoreFile(dir.write("save.txt", ""));
        showResultScreenAt(host, 5);
        host.keyAt(10, Key::Tab);
        host.keyAt(20, Key::Enter);
        host.keyAt(40, Key::Enter, c.pressedAt);
        host.runUntil(100);
        EXPECT_EQ(form.focus(), E::Memo1) << c.what;
        ASSERT_EQ(host.keysTaken.size(), 3u) << c.what;
        EXPECT_EQ(host.keysTaken.back(), !c.typedIntoTheList) << c.what;
        EXPECT_FALSE(form.visible(E::Label14)) << c.what;
        EXPECT_EQ(dir.read("save.txt"), "Playe   0\r\n") << c.what;
    }
}

// Keys handed on by a screen reader carry no time: the second key of a double
// press comes tens of milliseconds after the first has changed the screen.
TEST(LatePress, anUntimedKeyRightAfterANewScreenTookTheFocusWasMeantForTheOldOne) {
    struct Case {
        const char* what;
        uint64_t secondEnterAt;
        bool typedIntoTheList;
    };
    const Case cases[] = {
        {"50 ms after the save", 70, false},
        {"149 ms after the save", 169, false},
        {"a deliberate press 400 ms after the save", 420, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        VirtualHost host;
        TForm1& form = host.form();
        host.useScoreFile(dir.write("save.txt", ""));
        showResultScreenAt(host, 5);
        host.keyAt(10, Key::Tab);
        host.keyAt(20, Key::Enter);
        host.untimedKeyAt(c.secondEnterAt, Key::Enter);
        host.runUntil(500);
        ASSERT_EQ(host.keysTaken.size(), 3u) << c.what;
        EXPECT_EQ(host.keysTaken.back(), !c.typedIntoTheList) << c.what;
        EXPECT_FALSE(form.visible(E::Label14)) << c.what;
        EXPECT_EQ(dir.read("save.txt"), "Playe   0\r\n") << c.what;
    }
}

TEST(LatePress, aPressQueuedBeforeItsElementWasHiddenOrDisabledDoesNothing) {
    struct Case {
        const char* what;
        Element pressed;
        std::function<void(TForm1&)> takeAway;
    };
    const Case cases[] = {
        {"the cp card, hidden by a game started with rc", E::cp, [](TForm1& form) { form.hide(E::cp); }},
        {"a hit zone disabled as its hippie went down", E::HB1,
         [](TForm1& form) { form.setEnabled(E::HB1, false); }},
        {"EXIT, hidden", E::Label9, [](TForm1& form) { form.hide(E::Label9); }},
    };
    for (const Case& c : cases) {
        VirtualHost host;
        TForm1& form = host.form();
        form.counters.Snowballs = 100;
        form.show(E::cp);
        form.setEnabled(E::HB1, true);
        bool couldPress = false;
        host.at(10, [&] { couldPress = form.visible(c.pressed) && form.enabled(c.pressed); });
        host.at(10, [&] { c.takeAway(form); });
        host.at(10, [&] { form.activate(c.pressed); });
        host.runUntil(200);
        EXPECT_TRUE(couldPress) << c.what;
        EXPECT_EQ(form.counters.Snowballs, 100) << c.what;
        EXPECT_FALSE(form.timerEnabled(TimerId::Timer2)) << c.what;
        EXPECT_FALSE(host.endRequested()) << c.what;
    }
}

// Type your name and press Enter: Enter in the name field is SAVE SCORE, and
// saves one line however often it comes; in the list box it stays the list's.
TEST(NameFieldEnter, savesOneLineHoweverOftenPressed) {
    struct Case {
        const char* what;
        std::function<void(VirtualHost&, uint64_t)> press;
    };
    const Case cases[] = {
        {"Enter once", [](VirtualHost& host, uint64_t t) { host.keyAt(t, Key::Enter); }},
        {"Enter twice within one dispatch",
         [](VirtualHost& host, uint64_t t) { host.keyAt(t, Key::Enter), host.keyAt(t, Key::Enter); }},
        {"Enter, released, and Enter again 12 ms later, both passed on 30 ms late by a screen reader",
         [](VirtualHost& host, uint64_t t) {
             host.keyAt(t + 30, Key::Enter, t), host.keyReleaseAt(t + 35, Key::Enter),
                 host.keyAt(t + 60, Key::Enter, t + 12);
         }},
        {"Enter held for 3 s as the window system repeats it",
         [](VirtualHost& host, uint64_t t) { host.holdKeyAt(t, Key::Enter, 3000, {}); }},
        {"Enter and SAVE SCORE clicked in the same dispatch",
         [](VirtualHost& host, uint64_t t) { host.keyAt(t, Key::Enter), host.clickAt(t, E::Label10); }},
    };
    for (const Case& c : cases) {
        TempDir dir;
        VirtualHost host;
        TForm1& form = host.form();
        host.useScoreFile(dir.write("save.txt", ""));
        showResultScreenAt(host, 5, 40);
        host.at(10, [&form] { form.setEdit1TextFromPlayer("Annett"); });
        c.press(host, 20);
        host.runUntil(4000);
        EXPECT_EQ(dir.read("save.txt"), "Annet   40\r\n") << c.what;
        EXPECT_TRUE(form.visible(E::Memo1)) << c.what;
        EXPECT_FALSE(form.visible(E::Label14)) << c.what << ": nothing went on to REPLAY!";
    }
}

// A held key presses once. The window system repeats a held key as a release
// and a press with the same stamp, which the toolkit marks as a repeat only
// at times; through a screen reader they come late, with their stamps given
// back or, where that failed, without any. Held on
// HIGHSCORES for 3 s, Return opens the high-score view and nothing further;
// the player's own next press, however quick, presses again.
TEST(HeldKey, aHeldReturnOnHighscoresOpensTheTableAndNothingFurther) {
    using Repeat = VirtualHost::Repeat;
    struct Case {
        const char* what;
        Repeat repeat;
    };
    const Case cases[] = {
        {"repeats stamped, not marked", {}},
        {"repeats stamped and marked", {.marked = true}},
        {"repeats unstamped, release and press in one dispatch", {.stamped = false}},
        {"repeats unstamped, the press 2 ms after the release", {.stamped = false, .gapMs = 2}},
        {"fast repeat, short delay", {.delayMs = 200, .intervalMs = 20}},
        {"repeats handed on late by a screen reader, each release while the key is down",
         {.stamped = false, .gapMs = 35, .releaseKnownHeld = true}},
        {"repeats handed on late by a screen reader with the moments the window system gave them",
         {.gapMs = 35}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        VirtualHost host;
        TForm1& form = host.form();
        host.useScoreFile(dir.write("save.txt", "Bob   120\r\n"));
        host.keyAt(5, Key::Tab);
        host.keyAt(6, Key::Tab);
        host.holdKeyAt(20, Key::Enter, 3000, c.repeat);
        host.runUntil(3100);
        EXPECT_EQ(visibleSet(form), kHighScoreView) << c.what;
        EXPECT_EQ(form.focus(), E::Memo1) << c.what << ": the table's view starts on the list, to be read";
        EXPECT_EQ(std::count(host.keysTaken.begin(), host.keysTaken.end(), false), 0)
            << c.what << ": no repeat was handed on to the list to type";

        // Tab from the list to START!, and a new press.
        host.keyAt(3140, Key::Tab);
        host.keyAt(3150, Key::Enter);
        host.runUntil(3200);
        EXPECT_TRUE(form.visible(E::Label14)) << c.what << ": a new press after the release pressed START!";
    }
}

// Held Return, or a held number key, through a whole game scores what one
// press at the same moment scores.
TEST(HeldKey, aKeyHeldThroughAGameScoresWhatOnePressWould) {
    struct Case {
        const char* what;
        Key key;
        int hippie;  // held from 300 ms after this hippie came up
        int32_t score;
    };
    const Case cases[] = {
        {"Return from the first hippie on", Key::Enter, 0, 10},
        {"Return from the twelfth hippie on", Key::Enter, 11, 20},
        {"the lower left spot's key from the first hippie on, which is there", Key::Throw1, 0, 10},
    };
    for (const Case& c : cases) {
        VirtualHost held;
        VirtualHost once;
        const uint64_t gameStart = startGameByKeys(held);
        startGameByKeys(once);
        const uint64_t t = showStart(true, gameStart, c.hippie) + 300;
        const uint64_t gameEnd = gameStart + kGameLengthCp;
        held.holdKeyAt(t, c.key, gameEnd - t, {});
        once.keyAt(t, c.key);
        held.runUntilIdle();
        once.runUntilIdle();
        EXPECT_EQ(outcome(held), outcome(once)) << c.what;
        EXPECT_EQ(held.form().counters.Score, c.score) << c.what << ": the one hippie up at the press";
    }
}
