#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <vector>

namespace scrivet {

// Waits measured on a clock that keeps counting while the machine sleeps, so
// a 600 s hold taken before a suspend ends on time after it. Tests inject a
// manual clock and advance it by hand.
class ContinuousClock {
public:
    virtual ~ContinuousClock() = default;

    // Calls `done` on `context`'s thread once `delay` has passed. Holds
    // `context` weakly: when it is destroyed first, nothing is called.
    virtual void after(std::chrono::milliseconds delay, QObject *context, std::function<void()> done) = 0;
};

// The boot-time clock of Linux (CLOCK_BOOTTIME through a timerfd), which
// counts the time spent suspended; an ordinary timer when no timerfd can be made.
class BootTimeClock final : public ContinuousClock {
public:
    void after(std::chrono::milliseconds delay, QObject *context, std::function<void()> done) override;
};

// A clock that moves only when told to, for tests.
class ManualContinuousClock final : public ContinuousClock {
public:
    void after(std::chrono::milliseconds delay, QObject *context, std::function<void()> done) override;

    // Moves the clock on and calls every wait that has come due, earliest
    // first (waits due at the same time in the order they were started).
    // Waits started by those calls run too when they come due within `by`.
    void advance(std::chrono::milliseconds by);
    // Waits started and not yet called (their context may be gone).
    qsizetype pendingCount() const { return static_cast<qsizetype>(m_waits.size()); }

private:
    struct Wait {
        std::chrono::milliseconds due;
        quint64 order;
        QPointer<QObject> context;
        std::function<void()> done;
    };
    std::chrono::milliseconds m_now{0};
    quint64 m_nextOrder = 0;
    std::vector<Wait> m_waits;
};

} // namespace scrivet
