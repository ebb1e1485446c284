/*
 * Drives a VirtualHost to a wanted screen or moment and works out when the hippies of a game come
 * up. click advances the clock itself, while startGame only queues its two clicks and leaves the
 * running to the caller. reachResultScreen sets the form up directly, without playing a game.
 */
#include "tests/game/game_test_support.h"

#include <cstdint>

std::set<Element> visibleSet(const TForm1& form) {
    std::set<Element> shown;
    for (const ElementSpec& row : kElements) {
        switch (row.element) {
        case Element::A2:
        case Element::A3:
        case Element::HB1:
        case Element::HB2:
        // The continue goes on with the loop over kElements, so these five are left out whether
        // visible or not.
        case Element::HB3: continue;
        default: if (form.visible(row.element)) shown.insert(row.element);
        }
    }
    return shown;
}

void click(VirtualHost& host, Element e) {
    const uint64_t t = host.now() + 1;
    host.clickAt(t, e);
    host.runUntil(t + 1);
}

RoundTimes roundTimes(bool cp, int round) {
    // Opening: 100 + 2800 banner + 100 + 500 lead-in; each spawn waits 200 first.
    // Banners before rounds 2 and 3 last 2500; cp's lead-ins take 600, rc's 100.
    const uint64_t leadIn = cp ? 600 : 100;
    switch (round) {
    case 0: return {3500 + 200, 2000, 1800};
    // 20000 is ten periods of 2000 and 11000 ten of 1100, which gives 40900 for cp and 39900 for
    // rc.
    case 1: return {3500 + 20000 + 2500 + leadIn + 200, 1100, 900};
    default: return {3500 + 20000 + 2500 + leadIn + 11000 + 2500 + leadIn + 200, 1000, 800};
    }
}

uint64_t showStart(bool cp, uint64_t gameStart, int index) {
    // With cp, index 11 is the second hippie of round 1: 26800 + 1100 = 27900.
    const RoundTimes t = roundTimes(cp, index / 10);
    return gameStart + t.firstShow + t.period * static_cast<uint64_t>(index % 10);
}

void startGame(VirtualHost& host, uint64_t selectAt, uint64_t characterAt, bool cp) {
    host.clickAt(selectAt, Element::Label8);
    const Rect card = specOf(cp ? Element::cp : Element::rc).rect;
    host.clickAt(characterAt, card.left + card.width / 2, card.top + card.height / 2);
}

void reachResultScreen(VirtualHost& host, int32_t score) {
    TForm1& form = host.form();
    form.Label8Click();
    for (Element e : {Element::Label14, Element::cp, Element::rc}) form.hide(e);
    form.counters.Score = score;
    form.setText(Element::Label4, "YOUR SCORE: " + std::to_string(score) + "!");
    for (Element e : {Element::Label4, Element::cp2, Element::Label8, Element::Label9, Element::Edit1, Element::Label10})
        form.show(e);
}
