#pragma once

#include <string_view>

#include "game/elements.h"
#include "game/host.h"

// A score file no test has: showing the table fails, as saving does.
inline constexpr const char* kNoScoreFile = "/nonexistent-flurrybash-folder/save.txt";

// A view that shows nothing and measures every character half as wide as it is high.
class StubView : public FormView {
public:
    int textWidth(const LabelStyle& style, std::string_view line) override {
        return static_cast<int>(line.size()) * style.characterHeight / 2;
    }
    void scheduleFlush() override {}
    void invalidate(const Rect&) override {}
    void nativeControlChanged(int) override {}
    void drawnStateChanged(int) override {}
};
