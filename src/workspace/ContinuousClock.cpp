/*
 * Turns an ordered list of waits into calls, against boot time or against a clock moved by hand.
 * In the boot-time clock, a change at the front of the list calls arm(), which sets one timer for
 * the earliest wait; when it fires, wake() takes out the due waits, delivers them and arms again.
 * The manual clock has no timer and takes due waits only inside advance().
 */
#include "workspace/ContinuousClock.h"

#include "workspace/ContinuousWaits_p.h"

#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace scrivet {

namespace {

std::chrono::nanoseconds bootTimeNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

void deliver(detail::ContinuousWaits::Entry &entry)
{
    if (!entry.context)
        return;
    // On the current thread the call runs at once, inside wake(); for another thread it is queued
    // to that thread's event loop.
    if (entry.context->thread() == QThread::currentThread())
        entry.done();
    else
        QMetaObject::invokeMethod(entry.context.data(), std::move(entry.done), Qt::QueuedConnection);
}

} // namespace

// ---- The boot-time clock ---------------------------------------------------

BootTimeClock::BootTimeClock() : m_waits(std::make_shared<detail::ContinuousWaits>())
{
    m_waits->earliestMayHaveChanged = [this] { arm(); };
}

BootTimeClock::~BootTimeClock()
{
    // The hook captures `this`, so it is cleared before the timers go.
    m_waits->earliestMayHaveChanged = nullptr;
    // The notifier goes before the descriptor it watches is closed.
    delete m_notifier;
    delete m_timer;
    if (m_fd >= 0)
        ::close(m_fd);
}

ContinuousWait BootTimeClock::after(std::chrono::milliseconds delay, QObject *context, std::function<void()> done)
{
    // Must precede add(), which may call arm() straight away and needs a timer or descriptor to
    // set.
    start();
    Q_ASSERT(QThread::currentThread() == (m_notifier ? m_notifier->thread() : m_timer->thread()));
    return m_waits->add(bootTimeNow() + std::max(delay, std::chrono::milliseconds(0)), context, std::move(done));
}

// The timerfd and its notifier are made by the first wait, on its thread.
void BootTimeClock::start()
{
    if (m_notifier || m_timer)
        return;
    m_fd = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(static_cast<qintptr>(m_fd), QSocketNotifier::Read);
        QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier, [this] {
            quint64 expirations = 0;
            // Reading resets the expiration count; otherwise the descriptor would stay readable
            // and the notifier would keep firing.
            [[maybe_unused]] const auto n = ::read(m_fd, &expirations, sizeof expirations);
            wake();
        });
        return;
    }
    m_timer = new QTimer;
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] { wake(); });
}

// Arms the timer for the earliest wait, or disarms it when none is left.
void BootTimeClock::arm()
{
    const std::optional<std::chrono::nanoseconds> due = m_waits->earliest();
    if (due == m_armedFor)
        return;
    m_armedFor = due;
    if (m_timer) {
        if (!due) {
            m_timer->stop();
            return;
        }
        // Rounded up so the timer does not fire early: 1.2 ms left becomes 2 ms.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - bootTimeNow());
        m_timer->start(std::max(left, std::chrono::milliseconds(0)));
        return;
    }
    itimerspec when{};
    if (due) {
        // Absolute boot time; never zero, which would disarm the timer.
        when.it_value.tv_sec = static_cast<time_t>(std::chrono::floor<std::chrono::seconds>(*due).count());
        // A due time of 2.5 s gives 2 in tv_sec and 500000000 here.
        when.it_value.tv_nsec = static_cast<long>((*due % std::chrono::seconds(1)).count());
    }
    ::timerfd_settime(m_fd, due ? TFD_TIMER_ABSTIME : 0, &when, nullptr);
}

void BootTimeClock::wake()
{
    // The one-shot timer is spent; with the old value kept, arm() would skip setting it again for
    // the same due time.
    m_armedFor.reset();
    // Read once, so waits started by the calls below and due after this moment are left to the
    // next wake-up.
    const std::chrono::nanoseconds now = bootTimeNow();
    // A call may start or cancel waits: each is taken out before it is made.
    while (std::optional<detail::ContinuousWaits::Entry> entry = m_waits->takeDue(now))
        deliver(*entry);
    arm();
}

// ---- The manual clock ------------------------------------------------------

ManualContinuousClock::ManualContinuousClock() : m_waits(std::make_shared<detail::ContinuousWaits>())
{
}

ContinuousWait ManualContinuousClock::after(std::chrono::milliseconds delay, QObject *context,
                                            std::function<void()> done)
{
    return m_waits->add(m_now + delay, context, std::move(done));
}

void ManualContinuousClock::advance(std::chrono::milliseconds by)
{
    const auto target = m_now + by;
    while (std::optional<detail::ContinuousWaits::Entry> entry = m_waits->takeDue(target)) {
        // Time steps to each wait before its call: in advance(10) from 0, a call at 4 that starts
        // a 5 ms wait gets it at 9, in the same advance. The maximum keeps a negative delay from
        // turning time back.
        m_now = std::max(m_now, std::chrono::duration_cast<std::chrono::milliseconds>(entry->due));
        if (entry->context)
            entry->done();
    }
    m_now = target;
}

qsizetype ManualContinuousClock::pendingCount() const
{
    return m_waits->size();
}

} // namespace scrivet
