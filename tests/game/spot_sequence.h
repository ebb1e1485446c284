#pragma once

#include <array>

// The spots (0, 1, 2 for spots 1, 2, 3) of the first two games after the
// program starts, ten per round.
inline constexpr std::array<int, 60> kFirstSixtySpots{
    0, 0, 2, 0, 0, 2, 0, 0, 1, 1,  //
    0, 1, 0, 2, 0, 0, 2, 1, 2, 0,  //
    2, 2, 2, 0, 0, 0, 1, 0, 2, 0,  //
    1, 0, 2, 0, 2, 2, 1, 2, 2, 0,  //
    0, 0, 1, 0, 1, 0, 2, 1, 2, 2,  //
    1, 0, 2, 1, 2, 1, 2, 0, 2, 0,
};
