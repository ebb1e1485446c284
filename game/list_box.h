#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/high_scores.h"
#include "base/line_store.h"

// The lines of the list box Memo1, in UTF-8. The window shows them as they
// are here and edits them here as the player types.
class ListBoxLines : public TableLines {
public:
    int count() const { return static_cast<int>(store_.count()); }
    std::string line(int index) const { return std::string(store_.line(checked(index))); }
    // Every line, copied: for small lists.
    std::vector<std::string> lines() const;
    const LineStore& store() const { return store_; }

    void append(std::string text);
    void replace(int index, std::string text);

    void appendBlanksAndOverwrite(LineStore firstLines) override;

    // The player's edits, already on screen: they do not notify.
    void replaceFromPlayer(int first, int count, const std::vector<std::string>& with);

    // Counts the game's changes, not the player's: a view tells by it
    // whether what it shows was replaced.
    uint64_t version() const { return version_; }

    std::function<void()> onChanged;

private:
    size_t checked(int index) const;
    void changed() {
        ++version_;
        if (onChanged) onChanged();
    }
    LineStore store_;
    uint64_t version_ = 0;
};
