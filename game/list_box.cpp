/*
 * Edits the lines behind the list box and reports the game's own changes through changed(), which
 * raises the version and calls onChanged; the player's edits skip that step.
 */
#include "game/list_box.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

namespace {

constexpr size_t kMostLines = std::numeric_limits<int>::max();

}  // namespace

size_t ListBoxLines::checked(int index) const {
    if (index < 0 || index >= count()) throw std::out_of_range("list box line " + std::to_string(index));
    return static_cast<size_t>(index);
}

std::vector<std::string> ListBoxLines::lines() const {
    std::vector<std::string> all;
    all.reserve(store_.count());
    for (size_t i = 0; i < store_.count(); ++i) all.emplace_back(store_.line(i));
    return all;
}

void ListBoxLines::append(std::string text) {
    store_.pushBack(text);
    changed();
}

void ListBoxLines::replace(int index, std::string text) {
    store_.replace(checked(index), 1, {std::move(text)});
    changed();
}

void ListBoxLines::appendBlanksAndOverwrite(LineStore firstLines) {
    // An empty table leaves the old lines and the version as they are.
    if (firstLines.count() == 0) return;
    // Lines are counted in ints, as the toolkit counts them: a storm of
    // HIGHSCORES clicks on a large file adds no lines beyond that.
    store_.pushBlanks(std::min(firstLines.count(), kMostLines - std::min(store_.count(), kMostLines)));
    // With 5 old lines and 3 new ones the store has 8 by now, and the new ones take the first 3
    // places.
    store_.overwriteHead(std::move(firstLines));
    changed();
}

void ListBoxLines::replaceFromPlayer(int first, int count, const std::vector<std::string>& with) {
    // Checked before the casts, which would turn -1 into a huge index.
    if (first < 0 || count < 0) throw std::out_of_range("list box lines");
    store_.replace(static_cast<size_t>(first), static_cast<size_t>(count), with);
}
