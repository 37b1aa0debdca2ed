#pragma once

#include <chrono>
#include <functional>

namespace scrivet {

// How a launch waits for a lock another program holds on the store: each
// try waits for the lock up to `perTry`, the main thread with it; a try the
// lock outlasted is made again `betweenTries` later, from the event loop,
// `tries` in all.
struct OpenLockWait {
    std::chrono::milliseconds perTry{100};
    std::chrono::milliseconds betweenTries{400};
    int tries = 40;
    // Runs before each try after the first, given its number (2 for the
    // second); none runs nothing.
    std::function<void(int)> beforeTry;
};

} // namespace scrivet
