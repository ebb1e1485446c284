#pragma once

#include <functional>

class Host;

// Runs `work` on a thread of its own and returns once it has ended, while the
// window goes on repainting, ticking and taking the close request; the
// player's input waits until it has ended. Where no thread can be had, runs
// `work` here, the window waiting with it. Throws what `work` threw.
void runAsideHoldingInput(Host& host, const std::function<void()>& work);
