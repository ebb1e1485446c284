#pragma once

#include <cstdint>
#include <string_view>

#include "base/high_scores.h"

// Where the game keeps its high-score table, as far as the game needs to know
// it. Both steps throw InOutFailure, as the failure box then shows it.
class ScoreStore {
public:
    virtual ~ScoreStore() = default;

    // Saves the line of `playerName` (Latin-1, at most five bytes, as
    // playerNameFromEditText gives it) with `score`. May take a while; the
    // window's events go on being dispatched meanwhile.
    virtual void append(std::string_view playerName, int32_t score) = 0;

    // Reads the table into `rekords` and shows it in `lines`, as buildTable
    // does. May run on a thread of its own while the window goes on; it may
    // touch nothing but its arguments and the store.
    virtual void readTable(Trekordmatrix& rekords, TableLines& lines) = 0;
};
