/*
 * Runs the form: it holds each element's state, answers the mouse and the timers, and passes
 * changes on to the view. Handlers go through run, which reports exceptions, then asks for the
 * timer ticks that changed inputs call for, then performs held activations. The setters change
 * state at once but only mark the element dirty; flushRepaints later compares it with what was
 * last drawn, invalidates the differences and lets the focus follow. After construction, create
 * measures the labels before FormCreate runs.
 */
#include "game/form.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <utility>

#include "base/failure.h"
#include "game/delay.h"
#include "game/host.h"

TForm1::TForm1(Host& host, FormView& view, ScoreStore& scores) : host_(host), view_(view), scores_(scores) {
    for (const ElementSpec& row : kElements) {
        ElementState& s = state(row.element);
        s.visible = row.visibleAtStart;
        s.enabled = row.enabledAtStart;
        s.rect = row.rect;
        s.text = row.text;
    }
    timers_[static_cast<size_t>(TimerId::Timer2)].tick = &TForm1::Timer2Timer;
    timers_[static_cast<size_t>(TimerId::Timer3)].tick = &TForm1::Timer3Timer;
    memo1_.onChanged = [this] { markDirty(Element::Memo1); };
}

void TForm1::create() {
    for (const ElementSpec& row : kElements) {
        if (row.kind == ElementKind::Label) fitLabel(row.element);
    }
    // Taken after the labels are fitted and before FormCreate, so the first flush invalidates only
    // what has changed since.
    for (size_t i = 0; i < elements_.size(); ++i) {
        drawn_[i] = {elements_[i].visible, elements_[i].rect, elements_[i].text};
    }
    run(&TForm1::FormCreate);
}

template <typename Body>
void TForm1::runReportingFailures(Body&& body) {
    try {
        body();
    } catch (const std::exception&) {
        reportCurrentException([this](const Failure& failure) { host_.reportFailure(failure); });
    }
}

void TForm1::run(Handler handler) {
    if (!handler) return;
    runReportingFailures([this, handler] { (this->*handler)(); });
    // Guarded apart from the handler, so that one which threw halfway still gets ticks for what it
    // had changed.
    runReportingFailures([this] { requestNeededTicks(); });
    runHeldActivations();
}

// Presses that came while the table was built, other than as input events,
// take effect once it is shown, as the held clicks and keys do.
void TForm1::runHeldActivations() {
    while (!tableBuildRunning_ && !heldActivations_.empty()) {
        const Element held = heldActivations_.front();
        // Removed before it runs: activate goes through run and so comes back into this loop,
        // which must not find the same entry again.
        heldActivations_.erase(heldActivations_.begin());
        activate(held);
    }
}

void TForm1::Delay(int32_t durationMs) {
    // The script may have changed what the refresh shows since the last
    // handler ended; the refresh has to tick while this wait runs.
    requestNeededTicks();
    ::Delay(host_, durationMs);
}

// The values whose change makes a timer tick again. A tick handler that comes to read anything
// else needs it added here, or what it shows could stay stale until one of these moves.
TForm1::RefreshInputs TForm1::refreshInputs() const {
    return {counters.Score,        counters.Snowballs,   counters.HippieCount,
            text(Element::Label1), text(Element::Label2), text(Element::Label7)};
}

void TForm1::requestNeededTicks() {
    std::optional<RefreshInputs> now;
    for (size_t i = 0; i < timers_.size(); ++i) {
        TimerState& t = timers_[i];
        if (!t.backed || t.tickRequested) continue;
        if (!now) now = refreshInputs();
        if (t.seenByLastTick == *now) continue;
        host_.requestTick(static_cast<int>(i));
        t.tickRequested = true;
    }
}

void TForm1::fitLabel(Element e) {
    ElementState& s = state(e);
    const LabelStyle& style = *specOf(e).style;
    int widest = 0;
    int lines = 0;
    std::string_view rest = s.text.empty() ? std::string_view(" ") : std::string_view(s.text);
    for (;;) {
        // For "One\r\nTwo" the end is 3 and five characters go, leaving "Two"; two lines at
        // kStory's 23 give a height of 46. An empty text is measured as one space, so it keeps a
        // full line's height.
        const size_t end = rest.find("\r\n");
        widest = std::max(widest, view_.textWidth(style, rest.substr(0, end)));
        ++lines;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 2);
    }
    s.rect.width = widest;
    s.rect.height = lines * style.lineHeight;
}

void TForm1::markDirty(Element e) {
    if (dirty_.none()) view_.scheduleFlush();
    dirty_.set(static_cast<size_t>(indexOf(e)));
}

void TForm1::flushRepaints() {
    const auto dirty = dirty_;
    // Cleared before the loop, so a change marked while the view is being told schedules a flush
    // of its own.
    dirty_.reset();
    for (size_t i = 0; i < dirty.size(); ++i) {
        if (!dirty.test(i)) continue;
        const ElementSpec& row = kElements[i];
        if (isNativeControl(row)) {
            view_.nativeControlChanged(static_cast<int>(i));
            continue;
        }
        // A label set twice within one tick may end where it started: only a
        // real difference from what was last drawn costs a repaint.
        const ElementState& now = elements_[i];
        Drawn& last = drawn_[i];
        if (now.visible == last.visible && now.rect == last.rect && now.text == last.text) continue;
        if (last.visible) view_.invalidate(last.rect);
        if (now.visible && !(last.visible && last.rect == now.rect)) view_.invalidate(now.rect);
        last = {now.visible, now.rect, now.text};
        view_.drawnStateChanged(static_cast<int>(i));
    }
    followScreen();
    if (notice_) view_.notify(*std::exchange(notice_, std::nullopt));
}

void TForm1::say(std::string sentence) {
    notice_ = std::move(sentence);
    view_.scheduleFlush();
}

void TForm1::setVisible(Element e, bool visible) {
    ElementState& s = state(e);
    if (s.visible == visible) return;
    s.visible = visible;
    markDirty(e);
}

// An enabled hit zone takes the focus, so a change of the flag is a change of
// what the keyboard reaches, though nothing is drawn differently.
void TForm1::setEnabled(Element e, bool enabled) {
    ElementState& s = state(e);
    if (s.enabled == enabled) return;
    s.enabled = enabled;
    markDirty(e);
}

void TForm1::setText(Element e, std::string text) {
    ElementState& s = state(e);
    if (s.text == text) return;
    s.text = std::move(text);
    if (specOf(e).kind == ElementKind::Label) fitLabel(e);
    markDirty(e);
}

void TForm1::setTimerEnabled(TimerId timer, bool enabled) {
    const int index = static_cast<int>(timer);
    TimerState& t = timers_[static_cast<size_t>(index)];
    if (t.enabled == enabled) return;
    t.enabled = enabled;
    if (t.backed) {
        host_.stopTimer(index);
        t.backed = false;
    }
    t.tickRequested = false;
    if (t.enabled && t.intervalMs > 0 && t.tick) {
        host_.startTimer(index, t.intervalMs);
        t.backed = true;
        // Starting counts as a tick already on its way, so requestNeededTicks does not ask for a
        // second.
        t.tickRequested = true;
    }
}

void TForm1::timerTick(int timerIndex) {
    if (timerIndex < 0 || timerIndex >= kTimerCount) return;
    TimerState& t = timers_[static_cast<size_t>(timerIndex)];
    if (!t.backed) return;
    // Cleared before the handler, so that a change made while it runs can request a further tick.
    t.tickRequested = false;
    runReportingFailures([this, &t] {
        (this->*t.tick)();
        // Taken after the handler, so its own changes do not bring another tick. If it throws, the
        // old snapshot stays and the timer ticks again while the inputs differ from it.
        t.seenByLastTick = refreshInputs();
    });
    runReportingFailures([this] { requestNeededTicks(); });
}

bool TForm1::overNativeControl(int x, int y) const {
    for (const ElementSpec& row : kElements) {
        if (isNativeControl(row) && visible(row.element) && rect(row.element).contains(x, y)) return true;
    }
    return false;
}

// The topmost painted element there that takes clicks; the native controls
// take their own.
std::optional<Element> TForm1::targetAt(int x, int y) const {
    // Backwards through the table is from the top of the stack down. Elements with no handler are
    // returned too and so shield what is under them.
    for (auto row = kElements.rbegin(); row != kElements.rend(); ++row) {
        if (isNativeControl(*row)) continue;
        const ElementState& s = state(row->element);
        if (s.visible && s.enabled && s.rect.contains(x, y)) return row->element;
    }
    return std::nullopt;
}

void TForm1::press(int x, int y, bool firesClick) {
    if (overNativeControl(x, y)) return;
    hold_ = Hold{targetAt(x, y), firesClick};
}

void TForm1::mousePress(int x, int y) {
    keysUsedLast_ = false;
    press(x, y, true);
}

void TForm1::mouseDoubleClickPress(int x, int y) {
    keysUsedLast_ = false;
    press(x, y, false);
}

void TForm1::mouseRelease(int x, int y) {
    if (!hold_) return;
    const Hold held = *hold_;
    // Let go before the handler runs, because a handler waiting in Delay dispatches new mouse
    // events that start holds of their own.
    hold_.reset();
    if (!held.firesClick) return;
    if (!held.target) {
        if (clientArea_.contains(x, y)) run(&TForm1::FormClick);
        return;
    }
    // The click goes to what was pressed, not to what lies under the pointer now; a release
    // outside its rectangle fires nothing.
    if (rect(*held.target).contains(x, y)) run(specOf(*held.target).click);
}
