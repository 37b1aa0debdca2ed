#include "workspace/BackgroundLLMGate.h"

namespace scrivet {

BackgroundLLMGate::BackgroundLLMGate(ContinuousClock &clock, QObject *parent) : QObject(parent), m_clock(clock)
{
}

// Waiters still suspended are dropped: their futures end cancelled, so the
// work after them never runs.
BackgroundLLMGate::~BackgroundLLMGate() = default;

BackgroundLLMGate::Hold BackgroundLLMGate::hold(const QString &reason)
{
    const Hold hold{QUuid::createUuid(), reason};
    m_holds.insert(hold);
    m_clock.after(maxHold, this, [this, hold] { release(hold); });
    return hold;
}

void BackgroundLLMGate::release(const std::optional<Hold> &hold)
{
    if (!hold || !m_holds.remove(*hold))
        return;
    resumeWaiters();
}

QFuture<void> BackgroundLLMGate::waitUntilClear()
{
    if (m_holds.isEmpty())
        return QtFuture::makeReadyFuture();
    auto waiter = std::make_shared<QPromise<void>>();
    waiter->start();
    m_waiters.push_back(waiter);
    return waiter->future();
}

void BackgroundLLMGate::resumeWaiters()
{
    if (!m_holds.isEmpty() || m_waiters.empty())
        return;
    const std::vector<Waiter> woken = std::exchange(m_waiters, {});
    // Each waiter runs after the current main-thread work, oldest first, and
    // looks at the holds again then.
    for (const Waiter &waiter : woken)
        QMetaObject::invokeMethod(
            this, [this, waiter] { recheck(waiter); }, Qt::QueuedConnection);
}

void BackgroundLLMGate::recheck(const Waiter &waiter)
{
    if (m_holds.isEmpty())
        waiter->finish();
    else
        m_waiters.push_back(waiter);
}

} // namespace scrivet
