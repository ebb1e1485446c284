#include "game/delay.h"

#include "game/host.h"

void Delay(Host& host, int32_t durationMs) {
    const uint32_t start = host.tickCount();
    for (;;) {
        const uint32_t now = host.tickCount();
        host.dispatchPendingEvents();
        const auto elapsed = static_cast<int32_t>(now - start);
        if (!(durationMs > elapsed)) return;
        // Sleeping until something happens, instead of polling, keeps the
        // processor idle; the next pass still reads the clock and dispatches.
        host.waitForEvents(start + static_cast<uint32_t>(durationMs));
    }
}
