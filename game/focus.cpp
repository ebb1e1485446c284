#include <algorithm>
#include <iterator>

#include "game/form.h"
#include "game/host.h"

namespace {

// How far back a key's own time is believed: further, its clock is not the
// tick counter's, and the key counts as pressed when it arrives.
constexpr int32_t kKeyTimeTrustedMs = 2000;

// A key that a screen reader hands on may come without its own time. One that
// arrives this soon after a new screen took the focus was pressed before
// anyone could hear or see that screen: it is the second of a double press.
constexpr uint32_t kNewScreenSettleMs = 150;

// The window system repeats a held key as a release and a press at the same
// moment; a player's own release and press are never this close.
constexpr int32_t kRepeatGapMs = 2;

bool activatesSomething(Key key) { return key != Key::Tab && key != Key::BackTab; }

// What a screen offers to be pressed or typed into; a spot is no command.
bool isCommandOrField(Element e) { return specOf(e).focus != Focus::Spot; }

// The spot a throw key throws at.
std::optional<Element> throwTarget(Key key) {
    for (const ElementSpec& row : kElements)
        if (row.throwKey == key) return row.element;
    return std::nullopt;
}

}  // namespace

void TForm1::activate(Element e) {
    if (tableBuildRunning_) {
        heldActivations_.push_back(e);
        return;
    }
    if (!visible(e) || !enabled(e)) return;
    run(specOf(e).click);
}

bool TForm1::focusable(Element e) const { return visible(e) && enabled(e) && specOf(e).focus != Focus::None; }

// Top to bottom, then left to right, as the screen is read.
std::vector<Element> TForm1::focusOrder() const {
    std::vector<Element> order;
    for (const ElementSpec& row : kElements)
        if (focusable(row.element)) order.push_back(row.element);
    std::stable_sort(order.begin(), order.end(), [this](Element a, Element b) {
        const Rect ra = rect(a);
        const Rect rb = rect(b);
        return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
    });
    return order;
}

// Runs once the screen shows the outcome of a handler's changes, so that the
// focus lands where the player now looks: on a spot whose hippie came up, on
// the name field or the first command of a new screen; and never stays on
// what went away.
void TForm1::followScreen() {
    const std::vector<Element> order = focusOrder();
    std::bitset<kElementCount> now;
    for (Element e : order) now.set(static_cast<size_t>(indexOf(e)));
    const std::bitset<kElementCount> appeared = now & ~focusableAtLastFlush_;
    focusableAtLastFlush_ = now;
    const auto isNew = [&appeared](Element e) { return appeared.test(static_cast<size_t>(indexOf(e))); };

    std::optional<Element> next = focus_;
    const auto risenSpot = std::find_if(order.begin(), order.end(),
                                        [&](Element e) { return !isCommandOrField(e) && isNew(e); });
    const bool newScreen = std::any_of(order.begin(), order.end(),
                                       [&](Element e) { return isCommandOrField(e) && isNew(e); });
    if (risenSpot != order.end()) {
        next = *risenSpot;
    } else if (newScreen || (focus_ && !now.test(static_cast<size_t>(indexOf(*focus_))))) {
        next.reset();
        if (isNew(Element::Edit1)) {
            next = Element::Edit1;
        } else if (isNew(Element::Memo1) && (keysUsedLast_ || readerListening_)) {
            // A player who cannot see the table starts on it, to hear it.
            next = Element::Memo1;
        } else {
            for (Element e : order) {
                if (isNativeControl(e) || !isCommandOrField(e)) continue;
                next = e;
                break;
            }
        }
    }
    const bool movesFromAnElement = focus_ && next != focus_;
    setFocus(next);
    if (movesFromAnElement) focusCameWithNewScreen_ = risenSpot == order.end() && newScreen;
}

void TForm1::setFocus(std::optional<Element> e) {
    if (focus_ == e) return;
    focus_ = e;
    focusSince_ = host_.tickCount();
    focusCameWithNewScreen_ = false;
    view_.focusChanged();
}

// A key that went down before the focus came where it is now was meant for
// what had the focus then: pressing SAVE SCORE twice must not press REPLAY!,
// which takes the focus as soon as the score is saved.
bool TForm1::pressedBeforeFocusCame(std::optional<uint32_t> pressedAt) const {
    if (!pressedAt) return focusCameWithNewScreen_ && host_.tickCount() - focusSince_ < kNewScreenSettleMs;
    const auto ahead = static_cast<int32_t>(focusSince_ - *pressedAt);
    return ahead > 0 && ahead <= kKeyTimeTrustedMs;
}

void TForm1::focusNativeControl(Element e) {
    if (isNativeControl(e) && focusable(e)) setFocus(e);
}

bool TForm1::inPlay() const { return visible(Element::cphand) || visible(Element::rchand); }

// A throw by key is a click at the middle of the spot: it goes to whatever a
// click there would reach, the hippie's zone only while it is up.
void TForm1::clickAtCentreOf(Element e) {
    const Rect r = rect(e);
    const int x = r.left + r.width / 2;
    const int y = r.top + r.height / 2;
    if (overNativeControl(x, y)) return;
    if (const std::optional<Element> target = targetAt(x, y))
        run(specOf(*target).click);
    else
        run(&TForm1::FormClick);
}

void TForm1::keyRelease(Key key, std::optional<uint32_t> releasedAt) {
    stillHeld_.reset(static_cast<size_t>(key));
    lastRelease_[static_cast<size_t>(key)] = KeyRelease{releasedAt, host_.tickCount()};
}

// A repeat of a held key: marked so by the platform, or a press that follows
// the same key's release within the window system's repeat gap, by the two
// stamps where both have one, else by when they arrived.
bool TForm1::repeatOfHeldKey(Key key, std::optional<uint32_t> pressedAt, bool markedRepeat) {
    std::optional<KeyRelease>& release = lastRelease_[static_cast<size_t>(key)];
    bool repeat = markedRepeat || stillHeld_.test(static_cast<size_t>(key));
    stillHeld_.reset(static_cast<size_t>(key));
    if (release) {
        const uint32_t since = pressedAt && release->stamped ? *pressedAt - *release->stamped
                                                             : host_.tickCount() - release->arrived;
        repeat = repeat || static_cast<int32_t>(since) <= kRepeatGapMs;
    }
    release.reset();
    return repeat;
}

bool TForm1::keyPress(Key key, std::optional<uint32_t> pressedAt, bool markedRepeat) {
    keysUsedLast_ = true;
    const bool repeat = activatesSomething(key) && repeatOfHeldKey(key, pressedAt, markedRepeat);
    const auto index = static_cast<size_t>(key);
    if (!repeat) heldFromCommand_.reset(index);
    switch (key) {
    case Key::Tab:
    case Key::BackTab: {
        const std::vector<Element> order = focusOrder();
        if (order.empty()) return true;
        const auto at = focus_ ? std::find(order.begin(), order.end(), *focus_) : order.end();
        const auto count = static_cast<std::ptrdiff_t>(order.size());
        std::ptrdiff_t index = at == order.end() ? (key == Key::Tab ? -1 : count) : at - order.begin();
        index = (index + (key == Key::Tab ? 1 : count - 1)) % count;
        setFocus(order[static_cast<size_t>(index)]);
        return true;
    }
    case Key::Enter:
    case Key::Space:
        if (!focus_) return true;
        if (isNativeControl(*focus_)) {
            // A key that pressed the command which brought the field up is
            // no typing, held or pressed again before the field came.
            if ((repeat && heldFromCommand_.test(index)) || pressedBeforeFocusCame(pressedAt)) return true;
            const std::optional<Element> command = specOf(*focus_).enterPresses;
            if (key != Key::Enter || !command) return false;
            if (!repeat) {
                heldFromCommand_.set(index);
                activate(*command);
            }
            return true;
        }
        if (repeat || pressedBeforeFocusCame(pressedAt)) return true;
        heldFromCommand_.set(index);
        if (specOf(*focus_).focus == Focus::Spot)
            clickAtCentreOf(*focus_);
        else
            activate(*focus_);
        return true;
    case Key::Throw1:
    case Key::Throw2:
    case Key::Throw3:
        if ((focus_ && isNativeControl(*focus_)) || !inPlay()) return false;
        if (repeat) return true;
        if (const std::optional<Element> spot = throwTarget(key)) clickAtCentreOf(*spot);
        return true;
    }
    return false;
}
