#pragma once

#include <functional>

// Runs `work` on a thread of its own and returns once it has ended, having
// called `waitUntilReadable` with a descriptor that becomes readable when it
// ends. Where no thread can be had, runs `work` here instead. Throws what
// `work` threw.
void runOnThreadOfItsOwn(const std::function<void()>& work, const std::function<void(int)>& waitUntilReadable);
