#pragma once

#include <cstdint>

// The fixed sequence that picks each hippie's spot. It starts from the same
// seed in every run and is never reseeded, so every run shows the same spots.
class SpotGenerator {
public:
    // A whole number from 0 to range-1; steps the seed first.
    uint32_t RandomBelow(uint32_t range);

    uint32_t GeneratorSeed = 0;
};
