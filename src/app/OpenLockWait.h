#pragma once

#include <chrono>
#include <functional>

namespace scrivet {

// How a launch waits for a lock another program holds on the store: its
// first try, before any window shows, waits for the lock up to `firstTry`;
// a try the lock outlasted is made again `betweenTries` later from the event
// loop, without waiting for the lock, `tries` in all.
struct OpenLockWait {
    std::chrono::milliseconds firstTry{200};
    std::chrono::milliseconds betweenTries{250};
    int tries = 80;
    // Runs before each try after the first, given its number (2 for the
    // second); none runs nothing.
    std::function<void(int)> beforeTry;
};

} // namespace scrivet
