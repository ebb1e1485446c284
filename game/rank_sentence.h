#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class LineStore;

// The first of the table's `rows` rows, the top lines of `lines`, that reads
// `line`.
std::optional<size_t> rowOf(const LineStore& lines, size_t rows, std::string_view line);

// Where a score just saved stands in the table, counted from its top with the
// first row 0: "Your score 120 is 3rd of 12.".
std::string rankSentence(int32_t score, size_t row, size_t rows);
