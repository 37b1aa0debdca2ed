#pragma once

#include <chrono>
#include <functional>

namespace scrivet {

// How opening the store waits for a lock another program holds on it: each
// try waits for the lock up to `perTry`, and a try the lock outlasted is made
// again, `tries` in all.
struct OpenLockWait {
    std::chrono::milliseconds perTry{5000};
    int tries = 4;
    // Runs before each try after the first, given its number (2 for the
    // second); none runs nothing.
    std::function<void(int)> beforeTry;
};

} // namespace scrivet
