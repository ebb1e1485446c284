/*
 * Plays a whole game inside a single click handler: choosing a character runs playGame from the
 * first banner to the result screen, with the pauses spent in Delay. The rounds come in the order
 * of kRounds, and each one spawns its hippies one after another. The script and the hit handlers
 * work together through the counters and the enabled hit zones, while the refresh timers put those
 * counters on screen.
 */
#include "game/game_script.h"

#include "base/save_helper_rules.h"
#include "game/form.h"
#include "game/raised_flag.h"

#include <span>

namespace {

constexpr int kHippiesPerRound = 10;

// One round of the game and the banner before it.
struct RoundSpec {
    Element banner;
    int32_t bannerMs;
    int32_t hitValue;
    int32_t showTimeMs;
    // Set before the lead-in rather than at the first spawn.
    bool valueBeforeLeadIn;
    // The head-up display refreshes with Timer3 instead of Timer2 from its
    // lead-in on.
    bool fastRefresh;
};

constexpr RoundSpec kRounds[] = {
    {Element::Label12, 2800, 10, 1800, false, false},
    {Element::Label11, 2500, 20, 900, false, false},
    {Element::Label6, 2500, 40, 800, true, true},
};

// Ten hits a round at 10, 20 and 40 points give 100 + 200 + 400 = 700.
constexpr int32_t highestScore() {
    int32_t score = 0;
    for (const RoundSpec& round : kRounds) score += kHippiesPerRound * round.hitValue;
    return score;
}

// The save helper refuses any score above its limit, so the two must agree.
static_assert(highestScore() == kHighestReachableScore);

}  // namespace

void TForm1::cpClick() { playGame(kCharacterCp); }

void TForm1::rcClick() { playGame(kCharacterRc); }

void TForm1::playGame(const CharacterSpec& character) {
    const RaisedFlag underWay(gameUnderWay_);  // for as long as the script runs
    const auto showBanner = [this](const RoundSpec& round) {
        show(round.banner);
        Delay(round.bannerMs);
        hide(round.banner);
    };

    hide(Element::rc);
    hide(Element::cp);
    hide(Element::Label14);
    Delay(100);
    showBanner(kRounds[0]);
    // The reset follows the banner, so a throw made before this point does not cost the new game a
    // snowball.
    counters = GameCounters{.Score = 0, .HitValue = 0, .Snowballs = 100, .HippieCount = 0};
    setText(Element::Label1, "000");
    Delay(100);
    setTimerEnabled(TimerId::Timer2, true);
    showHeadUpDisplay(true);
    show(character.hand);
    Delay(500);
    playRound(kRounds[0].hitValue, kRounds[0].showTimeMs);

    for (const RoundSpec& round : std::span(kRounds).subspan(1)) {
        showHeadUpDisplay(false);
        showBanner(round);
        // Each round starts with 100 snowballs again, but Score and HippieCount run on: the count
        // goes from 1 to 30 over a game, and the refresh handlers pick the "/10", "/20" or "/30"
        // from it.
        counters.Snowballs = 100;
        if (round.valueBeforeLeadIn) counters.HitValue = round.hitValue;
        leadIn(character, round.fastRefresh);
        playRound(round.hitValue, round.showTimeMs);
    }

    showResultScreen(character);
}

void TForm1::leadIn(const CharacterSpec& character, bool switchToRoundThreeRefresh) {
    if (character.longLeadIn) Delay(100);
    if (switchToRoundThreeRefresh) {
        setTimerEnabled(TimerId::Timer2, false);
        setTimerEnabled(TimerId::Timer3, true);
    }
    showHeadUpDisplay(true);
    Delay(character.longLeadIn ? 500 : 100);
}

void TForm1::showHeadUpDisplay(bool shown) {
    for (Element e : {Element::Label1, Element::Label2, Element::Label7, Element::A1}) setVisible(e, shown);
}

void TForm1::playRound(int32_t hitValue, int32_t showTimeMs) {
    for (int i = 0; i < kHippiesPerRound; ++i) spawn(hitValue, showTimeMs);
}

void TForm1::spawn(int32_t hitValue, int32_t showTimeMs) {
    Delay(200);
    const SpotSpec& spot = kSpots[generator.RandomBelow(3)];
    ++counters.HippieCount;
    counters.HitValue = hitValue;
    show(spot.hippie);
    setEnabled(spot.hitZone, true);
    Delay(showTimeMs);
    // A hit may already have hidden the hippie and disabled the zone; after a miss it happens
    // here, so that a late click scores nothing.
    hide(spot.hippie);
    setEnabled(spot.hitZone, false);
}
