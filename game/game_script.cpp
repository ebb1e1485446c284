#include "game/game_script.h"

#include "game/form.h"

namespace {

constexpr int kHippiesPerRound = 10;

}  // namespace

void TForm1::cpClick() { playGame(kCharacterCp); }

void TForm1::rcClick() { playGame(kCharacterRc); }

void TForm1::playGame(const CharacterSpec& character) {
    hide(Element::rc);
    hide(Element::cp);
    hide(Element::Label14);
    Delay(100);
    show(Element::Label12);
    Delay(2800);
    hide(Element::Label12);
    counters = GameCounters{.Score = 0, .HitValue = 0, .Snowballs = 100, .HippieCount = 0};
    setText(Element::Label1, "000");
    Delay(100);
    setTimerEnabled(TimerId::Timer2, true);
    showHeadUpDisplay(true);
    show(character.hand);
    Delay(500);
    playRound(10, 1800);

    showHeadUpDisplay(false);
    show(Element::Label11);
    Delay(2500);
    hide(Element::Label11);
    counters.Snowballs = 100;
    leadIn(character, false);
    playRound(20, 900);

    showHeadUpDisplay(false);
    show(Element::Label6);
    Delay(2500);
    hide(Element::Label6);
    counters.Snowballs = 100;
    counters.HitValue = 40;
    leadIn(character, true);
    playRound(40, 800);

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
    hide(spot.hippie);
    setEnabled(spot.hitZone, false);
}
