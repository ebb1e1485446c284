#pragma once

// The keys the game itself acts on; every other key belongs to the focused
// edit field or list box, if any.
enum class Key {
    Tab,       // next focusable element in reading order
    BackTab,   // previous one
    Enter,     // presses the focused command, card or spot
    Space,     // the same as Enter
    Throw1,    // throws at the lower left spot
    Throw2,    // throws at the upper left spot
    Throw3,    // throws at the middle spot
};
inline constexpr int kKeyCount = static_cast<int>(Key::Throw3) + 1;  // the last key above
