#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/high_scores.h"

// The lines of the list box Memo1, in UTF-8. The window's native box mirrors
// them both ways: what the player types lands here, and changes made here are
// shown at the next dispatch.
class ListBoxLines : public TableLines {
public:
    int count() const { return static_cast<int>(lines_.size()); }
    const std::string& line(int index) const { return lines_.at(static_cast<size_t>(index)); }
    const std::vector<std::string>& lines() const { return lines_; }

    void append(std::string text);
    void replace(int index, std::string text);

    void appendBlanksAndOverwrite(std::vector<std::string> firstLines) override;

    // Used by the native box to report the player's edits; does not notify.
    void setFromPlayer(std::vector<std::string> lines) { lines_ = std::move(lines); }

    std::function<void()> onChanged;

private:
    void changed() { if (onChanged) onChanged(); }
    std::vector<std::string> lines_;
};
