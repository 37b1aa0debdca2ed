/*
 * Builds wait functions that log each delay and return either a finished future or one that
 * releaseAll finishes later; they capture this object, which must outlive them.
 */
#include "RecordedWaits.h"

namespace scrivet {

RetryWait RecordedWaits::wait()
{
    return [this](double seconds) {
        m_seconds.append(seconds);
        if (!m_hold)
            return QtFuture::makeReadyFuture();
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        // Kept because a QPromise destroyed unfinished cancels its future.
        m_pending.push_back(promise);
        return promise->future();
    };
}

qsizetype RecordedWaits::pendingCount() const
{
    return std::count_if(m_pending.cbegin(), m_pending.cend(),
                         [](const auto &promise) { return !promise->future().isFinished(); });
}

bool RecordedWaits::lastWaitCancelled() const
{
    return !m_pending.empty() && m_pending.back()->future().isCanceled();
}

void RecordedWaits::releaseAll()
{
    for (const auto &promise : m_pending)
        promise->finish();
}

} // namespace scrivet
