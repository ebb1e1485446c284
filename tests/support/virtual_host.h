#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/form.h"
#include "game/host.h"
#include "saving/shared_score_store.h"

struct Point {
    int x;
    int y;
};
Point centreOf(const Rect& r);

// Runs the real game on a virtual millisecond clock. Presses, releases, close
// requests and probes are scripted at exact milliseconds; time moves only when
// the game waits, straight to the next thing due, so a whole game plays in a
// fraction of a second and always the same way. Its scores are kept the way
// the program keeps them, in a file no test has unless it names one.
class VirtualHost : public Host, public FormView, public ScoreStore {
public:
    explicit VirtualHost(uint32_t startTick = 1000);
    ~VirtualHost() override;

    TForm1& form() { return *form_; }
    uint64_t now() const { return now_; }

    // Keeps the scores in the file at `scorePath` from now on, with the save
    // helper at `helperPath`, if any, for a player whose own append fails.
    void useScoreFile(std::string scorePath, std::string helperPath = {},
                      SharedScoreStore::OwnAppend ownAppend = SharedScoreStore::appendWithOwnRights);

    // Scripted input, at milliseconds since the host was made.
    void pressAt(uint64_t ms, int x, int y);
    void doubleClickPressAt(uint64_t ms, int x, int y);
    void releaseAt(uint64_t ms, int x, int y);
    void clickAt(uint64_t ms, int x, int y) { pressAt(ms, x, y), releaseAt(ms, x, y); }
    void clickAt(uint64_t ms, Element e);
    void closeAt(uint64_t ms);
    // A key the game acts on, delivered at `ms`; pressed then, or at
    // `pressedAt` when it reaches the window later, as through a screen reader.
    void keyAt(uint64_t ms, Key key, std::optional<uint64_t> pressedAt = std::nullopt);
    // A key that carries no time of its own, as a screen reader hands it on.
    void untimedKeyAt(uint64_t ms, Key key);
    void keyReleaseAt(uint64_t ms, Key key, bool stamped = true);
    // How the window system sends a key held from `ms` for `heldMs`.
    struct Repeat {
        uint64_t delayMs = 660;     // before the first repeat
        uint64_t intervalMs = 40;   // between repeats
        bool marked = false;        // the platform marks each repeated press
        bool stamped = true;        // each key carries its time; else untimed
        uint64_t gapMs = 0;         // from each repeat's release to its press
        // Each repeat's release comes as the platform's word that the key
        // is still down, as the X server's key map tells it.
        bool releaseKnownHeld = false;
    };
    // A key held down: its press, then the repeats as a release and a press
    // each, then its release.
    void holdKeyAt(uint64_t ms, Key key, uint64_t heldMs, Repeat repeat);
    // Runs `probe` as an event of its own at `ms`, as input would be.
    void at(uint64_t ms, std::function<void()> probe);

    // The main event loop: runs until `ms`, or until the end is requested. A
    // handler under way runs to its end, its waits included, even past `ms`:
    // look inside a game with `at`.
    void runUntil(uint64_t ms);
    // Runs the main loop until nothing more is scheduled or the end is requested.
    void runUntilIdle();
    bool endRequested() const { return endRequested_; }

    // What the game asked of its host and its view.
    std::vector<std::string> failureBoxes;
    std::vector<Rect> invalidated;
    std::vector<Element> drawnChanges;
    // Where the focus went, with the millisecond it went there; empty: nowhere.
    std::vector<std::pair<uint64_t, std::optional<Element>>> focusMoves;
    // Sentences handed to assistive technology, with the millisecond.
    std::vector<std::pair<uint64_t, std::string>> notices;
    // For each key press delivered, whether the game took it.
    std::vector<bool> keysTaken;
    int dispatchCount = 0;
    // Ticks handed to the window's timers.
    int timerDeliveries = 0;

    uint32_t tickCount() override { return static_cast<uint32_t>(startTick_ + now_); }
    void dispatchPendingEvents() override;
    void waitForEvents(uint32_t deadline) override;
    // Scripted events come first, straight away in virtual time; only with
    // none left does it sleep in real time until the descriptor is readable.
    void waitForReadable(int descriptor) override;
    // While the work runs on its thread, scripted events other than input
    // come at their times, as time runs straight on to the next; presses,
    // releases and keys stay queued. With none left it sleeps in real time
    // until the work has ended.
    void runAsideHoldingInput(const std::function<void()>& work) override;
    void startTimer(int timerIndex, int intervalMs) override;
    void requestTick(int timerIndex) override;
    void stopTimer(int timerIndex) override;
    void requestEnd() override;
    void reportFailure(const Failure& failure) override;

    int textWidth(const LabelStyle& style, std::string_view line) override;
    void scheduleFlush() override { flushPending_ = true; }
    void invalidate(const Rect& area) override { invalidated.push_back(area); }
    void nativeControlChanged(int) override {}
    void drawnStateChanged(int elementIndex) override { drawnChanges.push_back(static_cast<Element>(elementIndex)); }
    void focusChanged() override { focusMoves.emplace_back(now_, form_->focus()); }
    void notify(const std::string& sentence) override { notices.emplace_back(now_, sentence); }

    void append(std::string_view playerName, int32_t score) override { scores_->append(playerName, score); }
    void readTable(Trekordmatrix& rekords, TableLines& lines) override { scores_->readTable(rekords, lines); }

private:
    enum class Kind { Press, DoubleClickPress, Release, Close, EndRequest, Probe, KeyPress, KeyRelease, KeyStillHeld };
    struct Scheduled {
        uint64_t at;
        Kind kind;
        int x = 0;
        int y = 0;
        std::function<void()> probe;
        Key key = Key::Enter;
        std::optional<uint64_t> pressedAt = std::nullopt;  // or released
        bool markedRepeat = false;
    };
    // A switched-on timer keeps its rhythm whether or not a tick is asked
    // for, so that an asked-for tick comes when a timer ticking all along
    // would have ticked.
    struct RunningTimer {
        int intervalMs;
        uint64_t due;
        bool requested;
    };

    void schedule(Scheduled event);
    bool somethingDue() const;
    std::optional<uint64_t> nextScheduled() const;
    void deliver(const Scheduled& event);
    static bool isInput(Kind kind);
    // Delivers what is due but input, the pending flush and the due ticks.
    bool dispatchDueExceptInput();
    void dispatchExceptInputUntilReadable(int descriptor);

    uint32_t startTick_;
    uint64_t now_ = 0;
    std::deque<Scheduled> queue_;
    std::array<std::optional<RunningTimer>, kTimerCount> timers_;
    bool flushPending_ = false;
    bool endRequested_ = false;
    std::unique_ptr<SharedScoreStore> scores_;
    std::unique_ptr<TForm1> form_;
};
