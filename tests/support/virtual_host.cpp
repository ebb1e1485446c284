/*
 * Plays a TForm1 against a simulated clock: scripted events wait in a queue sorted by time, and
 * `now_` jumps forward only when nothing is due. The run loops alternate between dispatching what
 * is due and jumping to the next scheduled moment, and the wait functions move the same clock from
 * inside a handler. Since handlers can thus dispatch again while they run, queue entries and flags
 * are taken or cleared before the form is called.
 */
#include "tests/support/virtual_host.h"

#include <poll.h>

#include <algorithm>
#include <string_view>

#include "base/failure.h"
#include "base/work_thread.h"
#include "tests/support/stub_view.h"

VirtualHost::VirtualHost(uint32_t startTick) : startTick_(startTick) {
    // The store comes before the form, which is handed this host as its ScoreStore; `append` and
    // `readTable` dereference `scores_`.
    useScoreFile(kNoScoreFile);
    form_ = std::make_unique<TForm1>(*this, *this, *this);
    // The window as designed, with no frame taken out of it.
    form_->setClientSize(640, 560);
    // Runs once `form_` is set, because callbacks such as `focusChanged` dereference it.
    form_->create();
}

// Replaces only the store behind the host; the form keeps its reference to the host, so the file
// can change mid-run.
void VirtualHost::useScoreFile(std::string scorePath, std::string helperPath, SharedScoreStore::OwnAppend ownAppend) {
    scores_ = std::make_unique<SharedScoreStore>(*this, std::move(scorePath), std::move(helperPath),
                                                 std::move(ownAppend));
}

VirtualHost::~VirtualHost() = default;

void VirtualHost::schedule(Scheduled event) {
    // upper_bound places an event after those of the same millisecond, so the press and release of
    // one `clickAt` stay in order.
    const auto later = std::upper_bound(queue_.begin(), queue_.end(), event.at,
                                        [](uint64_t at, const Scheduled& e) { return at < e.at; });
    queue_.insert(later, std::move(event));
}

void VirtualHost::pressAt(uint64_t ms, int x, int y) { schedule({ms, Kind::Press, x, y, {}}); }
void VirtualHost::doubleClickPressAt(uint64_t ms, int x, int y) { schedule({ms, Kind::DoubleClickPress, x, y, {}}); }
void VirtualHost::releaseAt(uint64_t ms, int x, int y) { schedule({ms, Kind::Release, x, y, {}}); }
void VirtualHost::closeAt(uint64_t ms) { schedule({ms, Kind::Close, 0, 0, {}}); }
void VirtualHost::keyAt(uint64_t ms, Key key, std::optional<uint64_t> pressedAt) {
    schedule({ms, Kind::KeyPress, 0, 0, {}, key, pressedAt.value_or(ms)});
}
void VirtualHost::untimedKeyAt(uint64_t ms, Key key) { schedule({ms, Kind::KeyPress, 0, 0, {}, key, std::nullopt}); }
void VirtualHost::keyReleaseAt(uint64_t ms, Key key, bool stamped) {
    schedule({ms, Kind::KeyRelease, 0, 0, {}, key, stamped ? std::optional(ms) : std::nullopt});
}

void VirtualHost::holdKeyAt(uint64_t ms, Key key, uint64_t heldMs, Repeat repeat) {
    const auto stamp = [&repeat](uint64_t at) { return repeat.stamped ? std::optional(at) : std::nullopt; };
    schedule({ms, Kind::KeyPress, 0, 0, {}, key, stamp(ms)});
    // With the default repeat and a key held 1000 ms from 0, repeats fall at 660, 700 and so on to
    // 980, nine in all. The strict bound keeps each repeated press ahead of the final release.
    for (uint64_t at = ms + repeat.delayMs; at + repeat.gapMs < ms + heldMs; at += repeat.intervalMs) {
        if (repeat.releaseKnownHeld)
            schedule({at, Kind::KeyStillHeld, 0, 0, {}, key});
        else
            keyReleaseAt(at, key, repeat.stamped);
        // The press arrives `gapMs` after its release but carries the release's stamp.
        schedule({at + repeat.gapMs, Kind::KeyPress, 0, 0, {}, key, stamp(at), repeat.marked});
    }
    keyReleaseAt(ms + heldMs, key, repeat.stamped);
}
void VirtualHost::at(uint64_t ms, std::function<void()> probe) { schedule({ms, Kind::Probe, 0, 0, std::move(probe)}); }

void VirtualHost::clickAt(uint64_t ms, Element e) {
    const Point p = centreOf(form_->rect(e));
    clickAt(ms, p.x, p.y);
}

void VirtualHost::deliver(const Scheduled& event) {
    switch (event.kind) {
    case Kind::Press: form_->mousePress(event.x, event.y); break;
    case Kind::DoubleClickPress: form_->mouseDoubleClickPress(event.x, event.y); break;
    case Kind::Release: form_->mouseRelease(event.x, event.y); break;
    case Kind::Close: form_->requestClose(); break;
    case Kind::EndRequest: endRequested_ = true; break;
    case Kind::Probe: event.probe(); break;
    case Kind::KeyPress:
        // The result is stored when the handler returns, so a key delivered by a nested dispatch
        // is listed first. The stamp wraps at 32 bits just as `tickCount` does.
        keysTaken.push_back(form_->keyPress(
            event.key, event.pressedAt ? std::optional(static_cast<uint32_t>(startTick_ + *event.pressedAt)) : std::nullopt,
            event.markedRepeat));
        break;
    case Kind::KeyStillHeld: form_->keyStillHeld(event.key); break;
    case Kind::KeyRelease:
        form_->keyRelease(event.key, event.pressedAt ? std::optional(static_cast<uint32_t>(startTick_ + *event.pressedAt))
                                                     : std::nullopt);
        break;
    }
}

void VirtualHost::dispatchPendingEvents() {
    ++dispatchCount;
    while (!queue_.empty() && queue_.front().at <= now_) {
        // Taken off the queue before delivery, since the handler may schedule or dispatch more.
        const Scheduled event = std::move(queue_.front());
        queue_.pop_front();
        deliver(event);
    }
    if (flushPending_) {
        // Cleared first, so a flush scheduled during the repaint is kept for the next round.
        flushPending_ = false;
        form_->flushRepaints();
    }
    for (size_t i = 0; i < timers_.size(); ++i) {
        if (timers_[i] && timers_[i]->due <= now_) {
            // A late tick is not made up: the next one is a full interval away.
            timers_[i]->due = now_ + static_cast<uint64_t>(timers_[i]->intervalMs);
            // A timer with no tick asked for only gets its new due time.
            if (!timers_[i]->requested) continue;
            // Each request buys one tick; one made inside `timerTick` survives because the flag is
            // cleared before the call.
            timers_[i]->requested = false;
            ++timerDeliveries;
            form_->timerTick(static_cast<int>(i));
        }
    }
}

// Timers without a requested tick do not count, so they neither end a wait nor keep `runUntilIdle`
// going.
bool VirtualHost::somethingDue() const {
    if (flushPending_) return true;
    if (!queue_.empty() && queue_.front().at <= now_) return true;
    return std::any_of(timers_.begin(), timers_.end(),
                       [this](const auto& t) { return t && t->requested && t->due <= now_; });
}

// Callers ask only when nothing is due, so the result lies after `now_` and the run loops can
// assign it directly.
std::optional<uint64_t> VirtualHost::nextScheduled() const {
    std::optional<uint64_t> next;
    if (!queue_.empty()) next = queue_.front().at;
    for (const auto& t : timers_) {
        if (t && t->requested && (!next || t->due < *next)) next = t->due;
    }
    return next;
}

void VirtualHost::waitForEvents(uint32_t deadline) {
    if (somethingDue()) return;
    // The signed difference holds across the 32-bit wrap: deadline 100 at tick 4294967280 leaves
    // 116 ms, and a passed deadline comes out negative.
    const auto remaining = static_cast<int32_t>(deadline - tickCount());
    if (remaining <= 0) return;
    uint64_t until = now_ + static_cast<uint64_t>(remaining);
    if (const auto next = nextScheduled()) until = std::min(until, *next);
    now_ = std::max(now_, until);
}

void VirtualHost::waitForReadable(int descriptor) {
    pollfd readable{descriptor, POLLIN, 0};
    if (somethingDue() || ::poll(&readable, 1, 0) > 0) return;
    if (const auto next = nextScheduled()) {
        // Returns with the event now due but undelivered, so a return does not mean the descriptor
        // is readable.
        now_ = std::max(now_, *next);
        return;
    }
    ::poll(&readable, 1, -1);
}

bool VirtualHost::isInput(Kind kind) {
    return kind == Kind::Press || kind == Kind::DoubleClickPress || kind == Kind::Release || kind == Kind::KeyPress ||
           kind == Kind::KeyRelease || kind == Kind::KeyStillHeld;
}

bool VirtualHost::dispatchDueExceptInput() {
    bool delivered = false;
    for (auto it = queue_.begin(); it != queue_.end() && it->at <= now_;) {
        if (isInput(it->kind)) {
            ++it;
            continue;
        }
        const Scheduled event = std::move(*it);
        queue_.erase(it);
        deliver(event);
        delivered = true;
        // The erase and the handler may both invalidate the iterator, so the scan restarts and
        // steps over the held input again.
        it = queue_.begin();
    }
    if (flushPending_) {
        flushPending_ = false;
        form_->flushRepaints();
        delivered = true;
    }
    for (size_t i = 0; i < timers_.size(); ++i) {
        if (timers_[i] && timers_[i]->requested && timers_[i]->due <= now_) {
            timers_[i]->due = now_ + static_cast<uint64_t>(timers_[i]->intervalMs);
            timers_[i]->requested = false;
            ++timerDeliveries;
            form_->timerTick(static_cast<int>(i));
            delivered = true;
        }
    }
    return delivered;
}

void VirtualHost::runAsideHoldingInput(const std::function<void()>& work) {
    runOnThreadOfItsOwn(work, [this](int finished) { dispatchExceptInputUntilReadable(finished); });
}

void VirtualHost::dispatchExceptInputUntilReadable(int descriptor) {
    pollfd readable{descriptor, POLLIN, 0};
    while (::poll(&readable, 1, 0) <= 0) {
        if (dispatchDueExceptInput()) continue;
        std::optional<uint64_t> next;
        // `nextScheduled` would not do here, as held input may head the queue: with a press held
        // since 50, the clock at 80 and a close at 200, it gives 50, while this finds 200.
        for (const Scheduled& event : queue_)
            if (!isInput(event.kind) && event.at > now_) {
                next = event.at;
                break;
            }
        for (const auto& t : timers_)
            if (t && t->requested && (!next || t->due < *next)) next = t->due;
        if (next) {
            now_ = std::max(now_, *next);
            continue;
        }
        ::poll(&readable, 1, -1);
        return;
    }
}

void VirtualHost::startTimer(int timerIndex, int intervalMs) {
    // A restart replaces the running timer, and the first tick, already requested, comes one full
    // interval from now.
    timers_.at(static_cast<size_t>(timerIndex)) = RunningTimer{intervalMs, now_ + static_cast<uint64_t>(intervalMs), true};
}

void VirtualHost::requestTick(int timerIndex) {
    // Does nothing for a stopped timer.
    if (auto& timer = timers_.at(static_cast<size_t>(timerIndex))) timer->requested = true;
}

void VirtualHost::stopTimer(int timerIndex) { timers_.at(static_cast<size_t>(timerIndex)).reset(); }

// Queued behind events already due, which are therefore delivered before the end.
void VirtualHost::requestEnd() { schedule({now_, Kind::EndRequest, 0, 0, {}}); }

void VirtualHost::reportFailure(const Failure& failure) {
    form_->cancelMouseCapture();
    failureBoxes.push_back(failureBoxText(failure.message()));
}

int VirtualHost::textWidth(const LabelStyle& style, std::string_view line) {
    // Multiplying first limits rounding: five characters of height 16 give 48, not 45.
    return static_cast<int>(line.size()) * style.characterHeight * 3 / 5;
}

void VirtualHost::runUntil(uint64_t ms) {
    while (!endRequested_ && now_ <= ms) {
        if (somethingDue()) {
            dispatchPendingEvents();
            continue;
        }
        const auto next = nextScheduled();
        // Events at exactly `ms` still run. With events at 100 and 150, running until 120 delivers
        // the first, stops the clock at 120 and leaves the second queued.
        if (!next || *next > ms) {
            now_ = std::max(now_, ms);
            return;
        }
        now_ = *next;
    }
}

// A requested tick counts as scheduled, so a timer that keeps asking for ticks keeps this running
// until the end is requested.
void VirtualHost::runUntilIdle() {
    while (!endRequested_) {
        if (somethingDue()) {
            dispatchPendingEvents();
            continue;
        }
        const auto next = nextScheduled();
        if (!next) return;
        now_ = *next;
    }
}

Point centreOf(const Rect& r) {
    return {r.left + r.width / 2, r.top + r.height / 2};
}
