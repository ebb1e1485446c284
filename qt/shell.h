#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include <QBasicTimer>
#include <QObject>

#include "game/host.h"
#include "qt/deadline_alarm.h"

class QSocketNotifier;
class QWidget;
class TForm1;

// The frame the game runs in: the main event loop, the nested dispatch the
// game's waits use, timers, the end request and the failure box.
class Shell : public QObject, public Host {
public:
    explicit Shell(std::string appTitle);
    ~Shell() override;

    const std::string& appTitle() const { return appTitle_; }
    void setForm(TForm1* form) { form_ = form; }
    void setMainWindow(QWidget* window) { mainWindow_ = window; }

    // Runs passes until one ends with the end requested; the flag is looked at
    // only between passes, so a handler running when the request is taken
    // finishes first.
    void runEventLoop();
    bool endRequested() const { return endRequested_; }
    void stopAllTimers();

    // The desktop session is ending: the loop ends after the current pass,
    // once the running handler has returned.
    void endSession() { endRequested_ = true; }

    // SIGTERM, SIGINT and SIGHUP end the program like the session ending.
    void handleTerminationSignals();

    uint32_t tickCount() override;
    void dispatchPendingEvents() override;
    void waitForEvents(uint32_t deadline) override;
    void waitForReadable(int descriptor) override;
    void runAsideHoldingInput(const std::function<void()>& work) override;
    void startTimer(int timerIndex, int intervalMs) override;
    void requestTick(int timerIndex) override;
    void stopTimer(int timerIndex) override;
    void requestEnd() override;
    void reportFailure(const Failure& failure) override;

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void takeTerminationSignal();

    std::string appTitle_;
    TForm1* form_ = nullptr;
    QWidget* mainWindow_ = nullptr;
    bool endRequested_ = false;
    // A window timer that is switched on has an interval; a system timer only
    // while a tick is asked for, and only for that one tick.
    struct WindowTimer {
        int intervalMs = 0;
        int systemTimer = 0;
    };
    void armSystemTimer(WindowTimer& timer);

    std::array<WindowTimer, 3> windowTimers_{};
    DeadlineAlarm deadlineAlarm_;
    QBasicTimer wakeTimer_;  // where the system gives no alarm
    QSocketNotifier* signalNotifier_ = nullptr;
};

// The box for a failure before the event loop runs; the program then ends
// with exit status 1.
void showStartupFailure(const Failure& failure, const std::string& moduleName);
