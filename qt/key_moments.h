#pragma once

#include <cstdint>
#include <deque>
#include <optional>

// A screen reader's toolkit bridge holds each key back until the reader has
// seen it, then hands the window a copy that no longer says when the key
// went down or up. The moments the window system gave are kept here, in
// order, and each copy takes back the moment of its own key: the oldest kept
// stroke like it. Strokes that never come back (the reader kept the key, or
// no reader is listening) are passed over and forgotten.
class KeyMoments {
public:
    struct Stroke {
        bool press = true;
        uint32_t scanCode = 0;
        bool autoRepeat = false;
        bool operator==(const Stroke&) const = default;
    };

    // A stroke as the window system gives it, at `moment` on its clock;
    // `nowMs` is when it came, on the program's monotonic clock.
    void note(const Stroke& stroke, uint32_t moment, uint64_t nowMs);
    // The moment of the stroke that a copy handed on at `nowMs` stands for.
    std::optional<uint32_t> takeFor(const Stroke& copy, uint64_t nowMs);

private:
    struct Noted {
        Stroke stroke;
        uint32_t moment;
        uint64_t cameAtMs;
    };
    void forgetOlderThan(uint64_t nowMs);

    std::deque<Noted> noted_;
};
