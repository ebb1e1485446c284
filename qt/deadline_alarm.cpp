/*
 * Ties a Linux timer descriptor to a socket notifier, so that its expiry wakes the event loop; the
 * notifier's handler just drains the descriptor, which would otherwise stay readable and keep
 * waking the loop.
 */
#include "qt/deadline_alarm.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace {

void drain(int descriptor) {
    uint64_t expirations = 0;
    // The descriptor is non-blocking, so the read fails once nothing is left and the loop ends.
    while (::read(descriptor, &expirations, sizeof expirations) > 0) {
    }
}

}  // namespace

DeadlineAlarm::DeadlineAlarm() : descriptor_(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
    if (descriptor_ < 0) return;
    notifier_ = new QSocketNotifier(descriptor_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { drain(descriptor_); });
}

DeadlineAlarm::~DeadlineAlarm() {
    // The notifier goes first, so that it never watches a closed descriptor.
    delete notifier_;
    if (descriptor_ >= 0) ::close(descriptor_);
}

void DeadlineAlarm::armAt(uint64_t millisecond) {
    if (descriptor_ < 0) return;
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(millisecond / 1000);
    // For example, 12345 gives 12 seconds and 345000000 nanoseconds.
    when.it_value.tv_nsec = static_cast<long>(millisecond % 1000) * 1000000L;
    ::timerfd_settime(descriptor_, TFD_TIMER_ABSTIME, &when, nullptr);
}

// A ring that came while the loop was busy elsewhere would otherwise wake the
// next wait for nothing.
void DeadlineAlarm::disarm() {
    if (descriptor_ < 0) return;
    const itimerspec never{};
    ::timerfd_settime(descriptor_, 0, &never, nullptr);
    drain(descriptor_);
}
