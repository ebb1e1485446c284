/*
 * Plays whole games on a virtual clock and checks score, labels and pictures at chosen moments. A
 * test first queues its clicks and looks, at times worked out from showStart and the game lengths,
 * and runUntil then plays them. The game runs inside the click handler that started it and
 * dispatches further events while it waits, so whatever is to be seen in the middle of a game has
 * to be read by a queued event.
 */
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game_script.h"
#include "tests/game/game_test_support.h"
#include "tests/game/spot_sequence.h"

using E = Element;

namespace {

constexpr uint64_t kGameStart = 100;

Point zoneCentre(int spot) { return centreOf(specOf(kSpots[spot].hitZone).rect); }

// Hits hippie `index` of the game 50 ms after it comes up.
void hitHippie(VirtualHost& host, bool cp, uint64_t gameStart, int index, int spot) {
    const Point p = zoneCentre(spot);
    host.clickAt(showStart(cp, gameStart, index) + 50, p.x, p.y);
}

// The spot whose hippie is on show, or -1.
int spotOnShow(const TForm1& form) {
    for (int spot = 0; spot < 3; ++spot)
        if (form.visible(kSpots[spot].hippie)) return spot;
    return -1;
}

}  // namespace

TEST(Game, withoutHitsEndsOnTimeWithScoreZero) {
    for (bool cp : {true, false}) {
        VirtualHost host;
        uint64_t returnedAt = 0;
        host.clickAt(kGameStart - 50, E::Label8);
        host.at(kGameStart, [&] {
            const Point p = centreOf(host.form().rect(cp ? E::cp : E::rc));
            host.form().mousePress(p.x, p.y);
            // This call returns only when the whole game is over, so the time read after it, less
            // kGameStart, is the length of the game.
            host.form().mouseRelease(p.x, p.y);
            returnedAt = host.now();
        });
        // The real clock shows that a minute of virtual time is played and not waited for.
        const auto started = std::chrono::steady_clock::now();
        host.runUntil(kGameStart + 60000);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
        EXPECT_EQ(returnedAt - kGameStart, cp ? kGameLengthCp : kGameLengthRc) << (cp ? "cp" : "rc");
        EXPECT_EQ(host.form().text(E::Label4), "YOUR SCORE: 0!");
        EXPECT_EQ(host.form().counters.HippieCount, 30);
        EXPECT_EQ(host.form().counters.HitValue, 40);
        EXPECT_TRUE(host.form().timerEnabled(TimerId::Timer3));
        EXPECT_FALSE(host.form().timerEnabled(TimerId::Timer2));
    }
}

// A new game does not restart the sequence: the first uses entries 0 to 29 and the second 30 to
// 59, although it is started from the other card. Each look falls 300 ms into a show.
TEST(Game, hippiesComeUpAtTheSpotsOfTheFixedSequenceGameAfterGame) {
    VirtualHost host;
    std::vector<int> seen;
    const uint64_t secondStart = kGameStart + kGameLengthCp + 1000;
    for (uint64_t start : {kGameStart, secondStart}) {
        startGame(host, start - 50, start, start == kGameStart);
        for (int i = 0; i < 30; ++i) {
            const uint64_t middle = showStart(start == kGameStart, start, i) + 300;
            host.at(middle, [&] { seen.push_back(spotOnShow(host.form())); });
        }
    }
    host.runUntil(secondStart + kGameLengthCp + 10);
    EXPECT_EQ(seen, std::vector<int>(kFirstSixtySpots.begin(), kFirstSixtySpots.end()));
}

// Ten hippies a round at 10, 20 and 40 points make 100 + 200 + 400 = 700, whichever card starts
// the game.
TEST(Game, hittingEveryHippieScoresSevenHundred) {
    for (bool cp : {true, false}) {
        VirtualHost host;
        startGame(host, kGameStart - 50, kGameStart, cp);
        for (int i = 0; i < 30; ++i) hitHippie(host, cp, kGameStart, i, kFirstSixtySpots[static_cast<size_t>(i)]);
        host.runUntil(kGameStart + kGameLengthCp + 10);
        EXPECT_EQ(host.form().counters.Score, 700);
        EXPECT_EQ(host.form().text(E::Label4), "YOUR SCORE: 700!");
    }
}

TEST(Game, eachRoundStartsWithAHundredSnowballsAndThrowsGoBelowZero) {
    VirtualHost host;
    TForm1& form = host.form();
    host.clickAt(10, 300, 520);  // a throw on the title screen
    startGame(host, kGameStart - 50, kGameStart, true);
    const uint64_t roundOneStart = kGameStart + 3500;
    // The throws come 5 ms apart and the last one 510 ms into the round, so the look at 1000 ms
    // finds 100 - 101 = -1. If the throw on the title screen still counted, it would be -2.
    for (uint64_t i = 0; i < 101; ++i) host.clickAt(roundOneStart + 10 + i * 5, 300, 520);
    std::vector<std::string> shown;
    host.at(roundOneStart + 1000, [&] { shown.push_back(form.text(E::Label2)); });
    // Throws during the banner before round 2 are forgotten.
    host.clickAt(kGameStart + 24000, 300, 520);
    const uint64_t roundTwoLeadIn = kGameStart + 23500 + 2500;
    // The lead-in after the banner takes 600 ms, so this look falls 50 ms into round 2.
    host.at(roundTwoLeadIn + 650, [&] { shown.push_back(form.text(E::Label2)); });
    host.runUntil(kGameStart + kGameLengthCp + 10);
    EXPECT_EQ(shown, (std::vector<std::string>{"-1", "100"}));
}

// The count runs on through the rounds, and the total behind the slash changes only with the first
// hippie of the next round. The label therefore still reads 20/20 during the lead-in of round 3.
TEST(Game, hippieCountReachesEachValueWhenTheHippieComesUp) {
    VirtualHost host;
    startGame(host, kGameStart - 50, kGameStart, true);
    std::vector<std::string> shown;
    const auto look = [&](uint64_t t) { host.at(t, [&] { shown.push_back(host.form().text(E::Label7)); }); };
    look(showStart(true, kGameStart, 9) + 100);    // last hippie of round 1
    look(showStart(true, kGameStart, 10) + 100);   // first of round 2
    look(showStart(true, kGameStart, 19) + 100);   // last of round 2
    look(kGameStart + 23500 + 3100 + 11000 + 2500 + 300);  // lead-in of round 3
    look(showStart(true, kGameStart, 20) + 100);   // first of round 3
    look(showStart(true, kGameStart, 29) + 100);   // last of round 3
    host.runUntil(kGameStart + kGameLengthCp + 10);
    EXPECT_EQ(shown, (std::vector<std::string>{"10/10", "11/20", "20/20", "20/20", "21/30", "30/30"}));
}

// The hit value is read at the release, not at the press. Hippie 19 was worth 20 when pressed, but
// the release falls after the change to 40 and scores 40, with a splash at the spot where the
// press was made.
TEST(Game, aPressHeldPastTheShowStillScoresThatMomentsValue) {
    VirtualHost host;
    startGame(host, kGameStart - 50, kGameStart, true);
    // Hippie 19, the last of round 2, is at spot 1; the release comes after the
    // banner of round 3 has set the hit value to 40.
    const Point p = zoneCentre(kFirstSixtySpots[19]);
    host.pressAt(showStart(true, kGameStart, 19) + 300, p.x, p.y);
    const uint64_t release = kGameStart + 23500 + 3100 + 11000 + 2500 + 50;
    host.releaseAt(release, p.x, p.y);
    bool splashShown = false;
    host.at(release + 100, [&] { splashShown = host.form().visible(kSpots[kFirstSixtySpots[19]].splash); });
    host.runUntil(kGameStart + kGameLengthCp + 10);
    EXPECT_EQ(host.form().counters.Score, 40);
    EXPECT_TRUE(splashShown);
}

TEST(Game, aClickInTheLastPassOfAShowIsAHitWithItsFullSplash) {
    VirtualHost host;
    startGame(host, kGameStart - 50, kGameStart, true);
    const uint64_t showEnd = showStart(true, kGameStart, 0) + 1800;
    const Point p = zoneCentre(0);
    host.clickAt(showEnd, p.x, p.y);
    std::vector<bool> splash;
    // A splash lasts 200 ms, so the looks at 199 and 201 ms stand on either side of its end.
    for (uint64_t t : {showEnd + 100, showEnd + 199, showEnd + 201})
        host.at(t, [&] { splash.push_back(host.form().visible(E::splash1)); });
    // spotOnShow never gives -2, so a final -1 proves that the look took place and found no
    // hippie.
    int nextSpot = -2;
    // The hit makes this show end 200 ms late, and the next hippie with it.
    host.at(showStart(true, kGameStart, 1) + 100, [&] { nextSpot = spotOnShow(host.form()); });
    host.runUntil(showStart(true, kGameStart, 1) + 500);
    EXPECT_EQ(host.form().counters.Score, 10);
    EXPECT_EQ(splash, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(nextSpot, -1);
}

// The first click, 50 ms into the show, starts a splash that is up until 250 ms. The second, at
// 120 ms, falls within it and takes no snowball, which leaves 99.
TEST(Game, aSecondClickOnTheSplashIsNeitherThrowNorHit) {
    VirtualHost host;
    startGame(host, kGameStart - 50, kGameStart, true);
    const uint64_t show = showStart(true, kGameStart, 0);
    const Point p = zoneCentre(0);
    host.clickAt(show + 50, p.x, p.y);
    host.clickAt(show + 120, p.x, p.y);
    GameCounters after;
    host.at(show + 1000, [&] { after = host.form().counters; });
    host.runUntil(show + 1000);
    EXPECT_EQ(after.Score, 10);
    EXPECT_EQ(after.Snowballs, 99);
}

// The click handler is still waiting out the splash at this look. The label can read "010" only
// because that wait lets the refresh run; otherwise the new score would appear after the splash.
TEST(Game, scoreLabelChangesDuringTheSplash) {
    VirtualHost host;
    startGame(host, kGameStart - 50, kGameStart, true);
    const uint64_t show = showStart(true, kGameStart, 0);
    const Point p = zoneCentre(0);
    host.clickAt(show + 50, p.x, p.y);
    std::string during;
    bool splashUp = false;
    host.at(show + 60, [&] {
        during = host.form().text(E::Label1);
        splashUp = host.form().visible(E::splash1);
    });
    host.runUntil(show + 1000);
    EXPECT_TRUE(splashUp);
    EXPECT_EQ(during, "010");
}

TEST(Game, aSecondGameStartsFromFreshCounters) {
    VirtualHost host;
    startGame(host, kGameStart - 50, kGameStart, true);
    hitHippie(host, true, kGameStart, 0, 0);
    const uint64_t second = kGameStart + kGameLengthCp + 1000;
    startGame(host, second - 50, second, false);
    std::string scoreShown;
    GameCounters atStart;
    // The counters are reset at the end of the opening banner; Timer3, still
    // running from the first game, shows them on its next tick.
    host.at(second + 2900 + 1, [&] {
        // The first game leaves a score of 10 and a hippie count of 30 behind, so the zeros below
        // can only come from the reset 1 ms earlier.
        atStart = host.form().counters;
        scoreShown = host.form().text(E::Label1);
    });
    host.runUntil(second + 3000);
    EXPECT_EQ(atStart.Score, 0);
    EXPECT_EQ(atStart.Snowballs, 100);
    EXPECT_EQ(atStart.HippieCount, 0);
    EXPECT_EQ(scoreShown, "000");
}

// Assistive technology hears of every reported change, so the refresh that
// rewrites the counters every millisecond must report only real ones.
TEST(Game, theHeadUpDisplayReportsADrawnChangeOnlyWhenACounterTextChanges) {
    VirtualHost host;
    startGame(host, kGameStart - 50, kGameStart, true);
    const uint64_t show = showStart(true, kGameStart, 0);
    hitHippie(host, true, kGameStart, 0, kFirstSixtySpots[0]);
    const auto counterChanges = [&] {
        return std::count_if(host.drawnChanges.begin(), host.drawnChanges.end(),
                             [](Element e) { return e == E::Label1 || e == E::Label2 || e == E::Label7; });
    };
    long beforeTheHit = -1;
    long fromTheHit = -1;
    // Clearing 5 ms into the show drops the change of the hippie count, which came with the
    // hippie. The next look, at 45 ms, is taken before the click at 50 ms.
    host.at(show + 5, [&] { host.drawnChanges.clear(); });
    host.at(show + 45, [&] {
        beforeTheHit = counterChanges();
        host.drawnChanges.clear();
    });
    // The first show is still on at 1500 ms, so the next hippie has not yet changed Label7 and the
    // two changes belong to the throw alone.
    host.at(show + 1500, [&] { fromTheHit = counterChanges(); });
    host.runUntil(show + 1600);
    EXPECT_EQ(beforeTheHit, 0) << "40 refreshes without a throw change nothing";
    EXPECT_EQ(fromTheHit, 2) << "one throw: the score and the snowball count";
}
