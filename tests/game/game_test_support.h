#pragma once

#include <set>
#include <string>

#include "game/form.h"
#include "tests/support/virtual_host.h"

// The elements visible besides the town, the sky strip and the hit zones,
// which every screen shows.
std::set<Element> visibleSet(const TForm1& form);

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
