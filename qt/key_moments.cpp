#include "qt/key_moments.h"

#include <algorithm>

namespace {

// The bridge gives a reader a tenth of a second to answer before it hands
// everything held on; a copy later than this, behind a busy window, is no
// longer trusted to match.
constexpr uint64_t kLongestHoldBackMs = 2000;
// Without a reader nothing is taken back: a bound on what typing keeps.
constexpr size_t kMostNoted = 256;

}  // namespace

void KeyMoments::note(const Stroke& stroke, uint32_t moment, uint64_t nowMs) {
    forgetOlderThan(nowMs);
    if (noted_.size() == kMostNoted) noted_.pop_front();
    noted_.push_back({stroke, moment, nowMs});
}

std::optional<uint32_t> KeyMoments::takeFor(const Stroke& copy, uint64_t nowMs) {
    forgetOlderThan(nowMs);
    const auto original = std::find_if(noted_.begin(), noted_.end(), [&](const Noted& n) { return n.stroke == copy; });
    if (original == noted_.end()) return std::nullopt;
    const uint32_t moment = original->moment;
    // The bridge hands copies on in the order it took the keys: those before
    // this one the reader kept.
    noted_.erase(noted_.begin(), original + 1);
    return moment;
}

void KeyMoments::forgetOlderThan(uint64_t nowMs) {
    while (!noted_.empty() && nowMs - noted_.front().cameAtMs > kLongestHoldBackMs) noted_.pop_front();
}
