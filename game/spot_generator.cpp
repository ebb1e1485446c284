/*
 * Advances the seed modulo 2^32, then scales it down to the range.
 */
#include "game/spot_generator.h"

uint32_t SpotGenerator::RandomBelow(uint32_t range) {
    GeneratorSeed = GeneratorSeed * 134775813u + 1u;
    return static_cast<uint32_t>((static_cast<uint64_t>(range) * GeneratorSeed) >> 32);
}
