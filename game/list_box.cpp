#include "game/list_box.h"

#include <stdexcept>
#include <utility>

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
    if (firstLines.count() == 0) return;
    store_.pushBlanks(firstLines.count());
    store_.overwriteHead(std::move(firstLines));
    changed();
}

void ListBoxLines::replaceFromPlayer(int first, int count, const std::vector<std::string>& with) {
    if (first < 0 || count < 0) throw std::out_of_range("list box lines");
    store_.replace(static_cast<size_t>(first), static_cast<size_t>(count), with);
}

void ListBoxLines::setFromPlayer(const std::vector<std::string>& lines) {
    store_.replace(0, store_.count(), lines);
}
