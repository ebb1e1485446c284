/*
 * Checks how long Delay waits and that it dispatches events meanwhile, so other handlers, even
 * ones that wait themselves, run inside it. Handlers are queued on a VirtualHost and played by
 * runUntil in virtual time.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "game/delay.h"
#include "tests/support/virtual_host.h"

namespace {

// Runs Delay(durationMs) as a handler starting at `startMs`; gives the time it returned.
uint64_t runWait(VirtualHost& host, uint64_t startMs, int32_t durationMs, uint64_t* endMs) {
    host.at(startMs, [&host, durationMs, endMs] {
        Delay(host, durationMs);
        *endMs = host.now();
    });
    return startMs;
}

}  // namespace

TEST(Delay, zeroDispatchesPendingEventsOnceAndReturnsAtOnce) {
    for (int32_t duration : {0, -5}) {
        VirtualHost host;
        bool handled = false;
        host.at(10, [&] {
            host.at(10, [&] { handled = true; });
            const int before = host.dispatchCount;
            Delay(host, duration);
            EXPECT_EQ(host.dispatchCount, before + 1);
            EXPECT_EQ(host.now(), 10u);
            EXPECT_TRUE(handled);
        });
        host.runUntil(100);
        EXPECT_TRUE(handled) << duration;
    }
}

// The inner wait runs within a dispatch of the outer one, which cannot return before it. Started
// at 1700, the inner ends at 1900 and holds the outer past its 1800; started at 100, it ends at
// 300 and changes nothing.
TEST(Delay, nestedWaitsEachMeasureFromTheirOwnStart) {
    struct Case {
        uint64_t innerStart;
        uint64_t outerEnd;
    };
    for (const Case c : {Case{100, 1800}, Case{1700, 1900}, Case{1600, 1800}, Case{1799, 1999}}) {
        VirtualHost host;
        uint64_t outerEnd = 0;
        uint64_t innerEnd = 0;
        runWait(host, 0, 1800, &outerEnd);
        runWait(host, c.innerStart, 200, &innerEnd);
        host.runUntil(5000);
        EXPECT_EQ(innerEnd, c.innerStart + 200) << "inner wait from " << c.innerStart;
        EXPECT_EQ(outerEnd, c.outerEnd) << "inner wait from " << c.innerStart;
    }
}

TEST(Delay, lastsItsFullDurationAcrossTheWrapOfTheTickCounter) {
    // The counter starts at 0xFFFFFFFA and wraps after 6 ms. At 200 ms it stands at 194, and only
    // an unsigned 32-bit difference from the start still gives 200.
    VirtualHost host(0xFFFFFFFFu - 5);
    uint64_t end = 0;
    runWait(host, 0, 200, &end);
    host.runUntil(1000);
    EXPECT_EQ(end, 200u);
}

TEST(Delay, endsWithOneMoreDispatchAfterItsTimeHasCome) {
    VirtualHost host;
    uint64_t end = 0;
    bool lateEventHandledInside = false;
    runWait(host, 0, 300, &end);
    // `end` stays 0 until Delay returns, so 0 here means this handler ran inside the wait.
    host.at(300, [&] { lateEventHandledInside = (end == 0); });
    host.runUntil(1000);
    EXPECT_EQ(end, 300u);
    EXPECT_TRUE(lateEventHandledInside);
}

TEST(Delay, aCloseRequestDoesNotShortenTheWait) {
    VirtualHost host;
    uint64_t end = 0;
    runWait(host, 0, 1800, &end);
    host.closeAt(50);
    host.runUntil(5000);
    EXPECT_EQ(end, 1800u);
    EXPECT_TRUE(host.endRequested());
}
