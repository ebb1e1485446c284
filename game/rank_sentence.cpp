#include "game/rank_sentence.h"

#include "base/high_scores.h"
#include "base/number_syntax.h"
#include "game/list_box.h"

namespace {

// 1st, 2nd, 3rd, 4th, ..., 11th, 12th, 13th, ..., 21st, 22nd, ...
std::string ordinal(int n) {
    const int lastTwo = n % 100;
    const int last = n % 10;
    const char* suffix = "th";
    if (lastTwo < 11 || lastTwo > 13) {
        if (last == 1) suffix = "st";
        if (last == 2) suffix = "nd";
        if (last == 3) suffix = "rd";
    }
    return numberText(n) + suffix;
}

}  // namespace

std::optional<std::string> rankSentence(const ListBoxLines& list, int rows, std::string_view playerName,
                                        int32_t score) {
    const std::string line = tableLineOfSavedScore(playerName, score);
    for (int i = 0; i < rows && i < list.count(); ++i)
        if (list.store().line(static_cast<size_t>(i)) == line)
            return "Your score " + numberText(score) + " is " + ordinal(i + 1) + " of " + numberText(rows) + ".";
    return std::nullopt;
}
