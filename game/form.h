#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/counters.h"
#include "game/elements.h"
#include "game/keys.h"
#include "game/list_box.h"
#include "game/spot_generator.h"
#include "base/high_scores.h"

class Host;
class FormView;
class ScoreStore;

enum class TimerId { Timer1, Timer2, Timer3 };
inline constexpr int kTimerCount = 3;

struct CharacterSpec;
struct SpotSpec;

// The game window Form1: its elements, timers, handlers and the program-wide
// game state. It knows no toolkit: a Host supplies clock, dispatch and timers,
// a FormView shows the elements and measures text, a ScoreStore keeps the
// high-score table.
class TForm1 {
public:
    TForm1(Host& host, FormView& view, ScoreStore& scores);
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Fits the labels to their start texts, then runs FormCreate.
    void create();

    // Events, as the host or the view delivers them. Each catches the failures
    // of the handler it runs and hands them to Host::reportFailure.
    void mousePress(int x, int y);
    void mouseDoubleClickPress(int x, int y);
    void mouseRelease(int x, int y);
    void timerTick(int timerIndex);
    void flushRepaints();
    // Runs the click handler of `e` as a click on it would, catching and
    // reporting its failures the same way; does nothing when `e` is hidden or
    // disabled by now, since the press was meant for what was on screen.
    // While the table is built, the press waits with the player's input.
    void activate(Element e);

    // Keyboard: the focus moves over what is shown, in reading order, and
    // follows the screen as it changes. Returns false for a key that belongs
    // to the focused edit field or list box. `pressedAt`, on the clock of
    // Host::tickCount, is when the key went down, where known. A held key
    // presses once: a press the platform marks as its repeat, or one that
    // comes as the window system's repeat does, right on the heels of the
    // same key's release, presses nothing.
    bool keyPress(Key key, std::optional<uint32_t> pressedAt = std::nullopt, bool markedRepeat = false);
    // `releasedAt` as `pressedAt` above.
    void keyRelease(Key key, std::optional<uint32_t> releasedAt = std::nullopt);
    // A release came of a key the platform knows is still down: the next
    // press of it is the window system's repeat.
    void keyStillHeld(Key key) { stillHeld_.set(static_cast<size_t>(key)); }
    std::optional<Element> focus() const { return focus_; }
    bool focusable(Element e) const;
    // The player put the caret into the edit field or the list box.
    void focusNativeControl(Element e);
    // Whether a screen reader or other assistive technology is listening:
    // a table that comes into view then takes the focus, as it does after a
    // key, so that its first line is read.
    void setReaderListening(bool listening) { readerListening_ = listening; }
    bool readerListening() const { return readerListening_; }

    // The player asked to close the window: the end is requested, and takes
    // effect once a game under way is over, which a reader is told once.
    void requestClose();

    // Forgets a press that has not been released yet.
    void cancelMouseCapture() { hold_.reset(); }
    // The view's client area, where a release on the bare window throws.
    void setClientSize(int width, int height) { clientArea_ = {0, 0, width, height}; }

    bool visible(Element e) const { return state(e).visible; }
    bool enabled(Element e) const { return state(e).enabled; }
    const std::string& text(Element e) const { return state(e).text; }
    Rect rect(Element e) const { return state(e).rect; }
    bool timerEnabled(TimerId t) const { return timers_[static_cast<size_t>(t)].enabled; }
    bool timerBacked(TimerId t) const { return timers_[static_cast<size_t>(t)].backed; }

    // The element a press at (x, y) goes to; empty for the bare window.
    std::optional<Element> targetAt(int x, int y) const;

    const std::string& edit1Text() const { return state(Element::Edit1).text; }
    void setEdit1TextFromPlayer(std::string text) { state(Element::Edit1).text = std::move(text); }
    ListBoxLines& memo1() { return memo1_; }

    // The operations handlers use. None repaints at once.
    void show(Element e) { setVisible(e, true); }
    void hide(Element e) { setVisible(e, false); }
    void setVisible(Element e, bool visible);
    void setEnabled(Element e, bool enabled);
    void setText(Element e, std::string text);
    void setTimerEnabled(TimerId timer, bool enabled);
    void Delay(int32_t durationMs);

    // Handlers named in the element table.
    void FormCreate();
    void FormClick();
    void A2Click();
    void A1Click();
    void cphandClick();
    void rchandClick();
    void HB1Click();
    void HB2Click();
    void HB3Click();
    void cpClick();
    void rcClick();
    void Label8Click();
    void Label9Click();
    void Label10Click();
    void Label15Click();
    void Timer2Timer();
    void Timer3Timer();

    // Program-wide state that lives as long as the window.
    GameCounters counters;
    SpotGenerator generator;
    HighScores highScores;

private:
    struct ElementState {
        bool visible = false;
        bool enabled = false;
        Rect rect;
        std::string text;
    };
    struct Drawn {
        bool visible = false;
        Rect rect;
        std::string text;
    };
    // What a refresh tick reads: the counters it shows and the texts it may
    // replace. A refresh is idempotent, so a tick that finds these as the last
    // tick left them changes nothing on screen; no tick is asked of the host
    // until they differ.
    struct RefreshInputs {
        int32_t score = 0;
        int32_t snowballs = 0;
        int32_t hippieCount = 0;
        std::string scoreText;
        std::string snowballText;
        std::string hippieText;
        bool operator==(const RefreshInputs&) const = default;
    };
    struct TimerState {
        bool enabled = false;
        int intervalMs = 1;
        Handler tick = nullptr;
        bool backed = false;
        bool tickRequested = false;
        RefreshInputs seenByLastTick;
    };
    // A press holds the mouse until its release; the double-click press holds
    // it too but fires nothing.
    struct Hold {
        std::optional<Element> target;  // empty: the bare window
        bool firesClick;
    };

    ElementState& state(Element e) { return elements_[static_cast<size_t>(indexOf(e))]; }
    const ElementState& state(Element e) const { return elements_[static_cast<size_t>(indexOf(e))]; }
    void markDirty(Element e);
    void fitLabel(Element e);
    bool overNativeControl(int x, int y) const;
    void press(int x, int y, bool firesClick);
    void run(Handler handler);
    template <typename Body>
    void runReportingFailures(Body&& body);
    RefreshInputs refreshInputs() const;
    std::vector<Element> focusOrder() const;
    void followScreen();
    void setFocus(std::optional<Element> e);
    void clickAtCentreOf(Element e);
    bool inPlay() const;
    bool pressedBeforeFocusCame(std::optional<uint32_t> pressedAt) const;
    bool repeatOfHeldKey(Key key, std::optional<uint32_t> pressedAt, bool markedRepeat);
    void requestNeededTicks();
    void say(std::string sentence);

    void playGame(const CharacterSpec& character);
    void leadIn(const CharacterSpec& character, bool switchToRoundThreeRefresh);
    void playRound(int32_t hitValue, int32_t showTimeMs);
    void spawn(int32_t hitValue, int32_t showTimeMs);
    void showHeadUpDisplay(bool shown);
    void showResultScreen(const CharacterSpec& character);
    void hit(const SpotSpec& spot);
    void throwSnowball();
    void refreshScoreAndSnowballs();
    std::optional<size_t> buildTableAside(std::optional<std::string_view> savedLine = std::nullopt);
    void runHeldActivations();

    Host& host_;
    FormView& view_;
    ScoreStore& scores_;
    std::array<ElementState, kElementCount> elements_;
    std::array<Drawn, kElementCount> drawn_;
    std::bitset<kElementCount> dirty_;
    std::array<TimerState, kTimerCount> timers_;
    ListBoxLines memo1_;
    std::optional<Hold> hold_;
    bool saveInFlight_ = false;
    bool gameUnderWay_ = false;
    bool closeNoticeGiven_ = false;
    // A sentence for the view to hand on once the screen shows the change
    // it speaks of, after the focus has gone where the change leads.
    std::optional<std::string> notice_;
    // While the table is built aside, presses that reach the game other than
    // as input events wait here, as held input does.
    bool tableBuildRunning_ = false;
    std::vector<Element> heldActivations_;
    std::optional<Element> focus_;
    uint32_t focusSince_ = 0;
    bool focusCameWithNewScreen_ = false;
    bool keysUsedLast_ = false;
    bool readerListening_ = false;
    // Keys held since their press pressed a command: their repeats type
    // nothing into the list box that the command brought up.
    std::bitset<kKeyCount> heldFromCommand_;
    std::bitset<kKeyCount> stillHeld_;
    // When each key was last released, by its own time where it has one and
    // by the tick counter as it arrived; empty once a press has followed.
    struct KeyRelease {
        std::optional<uint32_t> stamped;
        uint32_t arrived;
    };
    std::array<std::optional<KeyRelease>, kKeyCount> lastRelease_;
    std::bitset<kElementCount> focusableAtLastFlush_;
    Rect clientArea_;  // as the view last gave it
};
