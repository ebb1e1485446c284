/*
 * Finds the row of a saved score in the table and words its place as a sentence.
 */
#include "game/rank_sentence.h"

#include "base/line_store.h"
#include "base/number_syntax.h"

namespace {

// 1st, 2nd, 3rd, 4th, ..., 11th, 12th, 13th, ..., 21st, 22nd, ...
std::string ordinal(size_t n) {
    const size_t lastTwo = n % 100;
    const size_t last = n % 10;
    const char* suffix = "th";
    // 112 ends in 12, so it stays "112th" although its last digit is 2.
    if (lastTwo < 11 || lastTwo > 13) {
        if (last == 1) suffix = "st";
        if (last == 2) suffix = "nd";
        if (last == 3) suffix = "rd";
    }
    return std::to_string(n) + suffix;
}

}  // namespace

std::optional<size_t> rowOf(const LineStore& lines, size_t rows, std::string_view line) {
    // Equal lines yield the topmost row; `rows` keeps the search off lines below the table.
    for (size_t i = 0; i < rows && i < lines.count(); ++i)
        if (lines.line(i) == line) return i;
    return std::nullopt;
}

std::string rankSentence(int32_t score, size_t row, size_t rows) {
    return "Your score " + numberText(score) + " is " + ordinal(row + 1) + " of " + std::to_string(rows) + ".";
}
