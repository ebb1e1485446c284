#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class ListBoxLines;

// Where a score just saved under `playerName` stands in the table of `rows`
// rows that the list box shows from its top: "Your score 120 is 3rd of 12.",
// counted at the first line of that name and score. Empty when no line of the
// table is its line.
std::optional<std::string> rankSentence(const ListBoxLines& list, int rows, std::string_view playerName,
                                        int32_t score);
