#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "game/form.h"
#include "tests/support/virtual_host.h"

// The elements visible besides the town, the sky strip and the hit zones,
// which every screen shows.
std::set<Element> visibleSet(const TForm1& form);

// What visibleSet gives on the result screen, on the table after a save and
// on the table HIGHSCORES shows.
inline const std::set<Element> kResultScreen{Element::Label4, Element::cp2,  Element::Label8,
                                             Element::Label9, Element::Edit1, Element::Label10};
inline const std::set<Element> kSavedScoreView{Element::cp2, Element::Label8, Element::Label9, Element::Label13,
                                               Element::Memo1};
inline const std::set<Element> kHighScoreView{Element::Label13, Element::Memo1, Element::Label8, Element::Label9,
                                              Element::Label15};

// Clicks `e` a millisecond from now and runs the game until it has taken the
// click.
void click(VirtualHost& host, Element e);

// Where the first hippie of each round comes up, in milliseconds after the
// click on a character, and how far apart the hippies of a round come.
struct RoundTimes {
    uint64_t firstShow;
    uint64_t period;
    int32_t showTime;
};
RoundTimes roundTimes(bool cp, int round);
inline constexpr uint64_t kGameLengthCp = 50700;
inline constexpr uint64_t kGameLengthRc = 49700;

// The moment hippie `index` (0..29) of a game begun at `gameStart` comes up.
uint64_t showStart(bool cp, uint64_t gameStart, int index);

// Clicks START! and then the character at the given times.
void startGame(VirtualHost& host, uint64_t selectAt, uint64_t characterAt, bool cp);

// Puts the window on the result screen of a cp game that scored `score`.
void reachResultScreen(VirtualHost& host, int32_t score);
