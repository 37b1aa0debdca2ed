#include "workspace/ContinuousClock.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <sys/timerfd.h>
#include <unistd.h>

namespace scrivet {

void BootTimeClock::after(std::chrono::milliseconds delay, QObject *context, std::function<void()> done)
{
    const int fd = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0) {
        QTimer::singleShot(delay, context, std::move(done));
        return;
    }
    const qint64 ms = std::max<qint64>(delay.count(), 0);
    itimerspec due{};
    due.it_value.tv_sec = static_cast<time_t>(ms / 1000);
    due.it_value.tv_nsec = static_cast<long>((ms % 1000) * 1'000'000);
    if (ms == 0)
        due.it_value.tv_nsec = 1; // an all-zero value would disarm the timer
    ::timerfd_settime(fd, 0, &due, nullptr);

    // The notifier belongs to the context, so the wait ends with it.
    auto *notifier = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read, context);
    QObject::connect(notifier, &QObject::destroyed, [fd] { ::close(fd); });
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, fd, done = std::move(done)] {
        quint64 expirations = 0;
        [[maybe_unused]] const auto n = ::read(fd, &expirations, sizeof expirations);
        notifier->setEnabled(false);
        notifier->deleteLater();
        done();
    });
}

void ManualContinuousClock::after(std::chrono::milliseconds delay, QObject *context, std::function<void()> done)
{
    m_waits.push_back(Wait{m_now + delay, m_nextOrder++, context, std::move(done)});
}

void ManualContinuousClock::advance(std::chrono::milliseconds by)
{
    const auto target = m_now + by;
    for (;;) {
        auto next = std::min_element(m_waits.begin(), m_waits.end(), [](const Wait &a, const Wait &b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (next == m_waits.end() || next->due > target)
            break;
        Wait wait = std::move(*next);
        m_waits.erase(next);
        m_now = std::max(m_now, wait.due);
        if (wait.context)
            wait.done();
    }
    m_now = target;
}

} // namespace scrivet
