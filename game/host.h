#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "game/geometry.h"

class Failure;
struct LabelStyle;

// Everything the game needs from the platform it runs on: the clock, the
// dispatch of pending events, timers and the end request. The real program
// runs on the toolkit's event loop; tests run the same game on a virtual clock.
class Host {
public:
    virtual ~Host() = default;

    // Milliseconds since some fixed moment, wrapping at 2^32.
    virtual uint32_t tickCount() = 0;

    // Hands every waiting event to its handler and returns when none is left;
    // never blocks. An end request met here is recorded, not acted on.
    virtual void dispatchPendingEvents() = 0;

    // Sleeps until an event is waiting or the tick counter reaches `deadline`,
    // whichever comes first. Events that arrive may be dispatched before it
    // returns.
    virtual void waitForEvents(uint32_t deadline) = 0;

    // Sleeps until an event is waiting or `descriptor` has something to read,
    // whichever comes first. Events that arrive may be dispatched before it
    // returns. What waits for the save helper to end waits with this.
    virtual void waitForReadable(int descriptor) = 0;

    // Runs `work` apart from the window and returns once it has ended.
    // Meanwhile it hands waiting events to their handlers, so the window goes
    // on repainting, ticking and taking the end request, except the player's
    // presses, releases and keys: they wait, in order, for the next dispatch
    // after it. Throws what `work` threw.
    virtual void runAsideHoldingInput(const std::function<void()>& work) = 0;

    // The system timers behind the window's timers keep the rhythm of a timer
    // ticking every interval, but deliver a tick, as TForm1::timerTick, only
    // when one was asked for; until then they wake nothing. Switching one on
    // asks for its first tick, one interval from now.
    virtual void startTimer(int timerIndex, int intervalMs) = 0;
    // Asks for one more tick, at the next moment in the timer's rhythm, or at
    // the next dispatch when that moment has passed. Asking again before it
    // comes changes nothing.
    virtual void requestTick(int timerIndex) = 0;
    virtual void stopTimer(int timerIndex) = 0;

    // Queues the request to end the program and returns at once.
    virtual void requestEnd() = 0;

    // Forgets a press not yet released, then shows a failure that escaped a
    // handler; returns when the user has seen it.
    virtual void reportFailure(const Failure& failure) = 0;
};

// What the game needs from whatever shows the window.
class FormView {
public:
    virtual ~FormView() = default;

    // Width in pixels of one line of text in a label style.
    virtual int textWidth(const LabelStyle& style, std::string_view line) = 0;

    // Asks for TForm1::flushRepaints to run at the next dispatch.
    virtual void scheduleFlush() = 0;

    // Marks part of the client area for repainting.
    virtual void invalidate(const Rect& area) = 0;

    // The edit field or the list box changed its visibility or content.
    virtual void nativeControlChanged(int elementIndex) = 0;

    // A picture or label now differs from how it was last drawn: its
    // visibility, box or text. Called once per element and flush, and only
    // for real differences.
    virtual void drawnStateChanged(int elementIndex) = 0;

    // TForm1::focus names another element, or none.
    virtual void focusChanged() {}

    // A sentence for assistive technology to read out, of something the
    // screen does not show: where a saved score landed, or that the window
    // closes only when the game under way is over.
    virtual void notify(const std::string& sentence) { (void)sentence; }
};
