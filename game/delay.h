#pragma once

#include <cstdint>

class Host;

// Waits `durationMs` milliseconds while the window's events go on being
// dispatched. Always dispatches at least once, and once more after the time
// has come. Waits nest: each measures from its own start.
void Delay(Host& host, int32_t durationMs);
