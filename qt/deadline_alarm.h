#pragma once

#include <cstdint>

#include <QObject>

class QSocketNotifier;

// Wakes the event loop at an exact moment of the monotonic clock, to the
// nanosecond: the toolkit's own timers count whole milliseconds from when
// they are started, so a wait for a tick-count deadline would overrun it by up
// to a millisecond, and a game of seventy waits by most of a tenth of a second.
class DeadlineAlarm : public QObject {
public:
    DeadlineAlarm();
    ~DeadlineAlarm() override;
    DeadlineAlarm(const DeadlineAlarm&) = delete;
    DeadlineAlarm& operator=(const DeadlineAlarm&) = delete;

    // False where the system could not give an alarm; nothing then wakes.
    bool usable() const { return descriptor_ >= 0; }

    // Rings once when the monotonic clock reaches `millisecond` (milliseconds
    // since its start); ringing is an event for the loop to wake for.
    void armAt(uint64_t millisecond);
    void disarm();

private:
    int descriptor_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};
