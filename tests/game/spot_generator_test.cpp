/*
 * Pins the generator's exact arithmetic, so that a given start seed gives the same spots in each
 * run.
 */
#include <cstddef>
#include <cstdint>

#include <gtest/gtest.h>

#include "game/spot_generator.h"
#include "tests/game/spot_sequence.h"

TEST(SpotGenerator, firstSixtyDrawsFollowTheFixedSequence) {
    SpotGenerator generator;
    for (size_t i = 0; i < kFirstSixtySpots.size(); ++i)
        EXPECT_EQ(generator.RandomBelow(3), static_cast<uint32_t>(kFirstSixtySpots[i])) << "draw " << i + 1;
}

TEST(SpotGenerator, stepsTheSeedBeforeFormingTheResult) {
    SpotGenerator generator;
    generator.RandomBelow(3);
    // Each draw sets the seed to seed * 134775813 + 1, so 0 becomes 1 and then 1 becomes
    // 134775814.
    EXPECT_EQ(generator.GeneratorSeed, 1u);
    generator.RandomBelow(3);
    EXPECT_EQ(generator.GeneratorSeed, 134775814u);
}

TEST(SpotGenerator, resultIsTheHighWordOfRangeTimesSeed) {
    SpotGenerator generator;
    generator.GeneratorSeed = 0xFFFFFFFFu;  // steps to 0xFFFFFFFF * 134775813 + 1
    // Unsigned arithmetic wraps modulo 2^32, which gives 4160191484 here.
    const uint32_t expectedSeed = 0xFFFFFFFFu * 134775813u + 1u;
    EXPECT_EQ(generator.RandomBelow(0xFFFFFFFFu),
              static_cast<uint32_t>((uint64_t{0xFFFFFFFFu} * expectedSeed) >> 32));
    // A range of 0 makes the product 0, whatever the seed.
    EXPECT_EQ(generator.RandomBelow(0), 0u);
}
