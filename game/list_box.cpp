#include "game/list_box.h"

#include <utility>

void ListBoxLines::append(std::string text) {
    lines_.push_back(std::move(text));
    changed();
}

void ListBoxLines::replace(int index, std::string text) {
    lines_.at(static_cast<size_t>(index)) = std::move(text);
    changed();
}

void ListBoxLines::appendBlanksAndOverwrite(std::vector<std::string> firstLines) {
    const size_t n = firstLines.size();
    if (n == 0) return;
    lines_.resize(lines_.size() + n);
    for (size_t i = 0; i < n; ++i) lines_[i] = std::move(firstLines[i]);
    changed();
}
