#pragma once

#include <cstdint>

// The game's counters, shared by the script, the hits and the head-up display.
struct GameCounters {
    int32_t Score = 0;
    int32_t HitValue = 0;
    int32_t Snowballs = 0;
    int32_t HippieCount = 0;
};
