#pragma once

#include "workspace/ContinuousWait.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;
class QTimer;

namespace scrivet {

namespace detail {
class ContinuousWaits;
}

// Waits measured on a clock that keeps counting while the machine sleeps, so
// a 600 s hold taken before a suspend ends on time after it. Tests inject a
// manual clock and advance it by hand.
class ContinuousClock {
public:
    virtual ~ContinuousClock() = default;

    // Calls `done` on `context`'s thread once `delay` has passed, unless the
    // returned wait is cancelled first. Holds `context` weakly: when it is
    // destroyed first, nothing is called.
    virtual ContinuousWait after(std::chrono::milliseconds delay, QObject *context, std::function<void()> done) = 0;
};

// The boot-time clock of Linux (CLOCK_BOOTTIME), which counts the time spent
// suspended. All its waits share one timerfd, armed for the earliest of
// them; a cancelled wait no longer wakes the loop. An ordinary timer stands
// in when no timerfd can be made. Waits are started on one thread, the one
// that started the first.
class BootTimeClock final : public ContinuousClock {
public:
    BootTimeClock();
    ~BootTimeClock() override;
    BootTimeClock(const BootTimeClock &) = delete;
    BootTimeClock &operator=(const BootTimeClock &) = delete;

    ContinuousWait after(std::chrono::milliseconds delay, QObject *context, std::function<void()> done) override;

private:
    void start();
    void arm();
    void wake();

    std::shared_ptr<detail::ContinuousWaits> m_waits;
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_timer = nullptr;
    std::optional<std::chrono::nanoseconds> m_armedFor;
};

// A clock that moves only when told to, for tests.
class ManualContinuousClock final : public ContinuousClock {
public:
    ManualContinuousClock();

    ContinuousWait after(std::chrono::milliseconds delay, QObject *context, std::function<void()> done) override;

    // Moves the clock on and calls every wait that has come due, earliest
    // first (waits due at the same time in the order they were started).
    // Waits started by those calls run too when they come due within `by`.
    void advance(std::chrono::milliseconds by);
    // Waits started and neither called nor cancelled (their context may be gone).
    qsizetype pendingCount() const;

private:
    std::chrono::milliseconds m_now{0};
    std::shared_ptr<detail::ContinuousWaits> m_waits;
};

} // namespace scrivet
