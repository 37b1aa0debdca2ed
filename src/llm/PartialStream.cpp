/*
 * Gathers changes into one queued notify call, which announces waiting partials first and the end
 * once.
 */
#include "llm/PartialStream.h"

namespace scrivet {

void PartialStreamBase::end(std::optional<LLMError> error)
{
    if (m_finished)
        return;
    m_finished = true;
    m_error = std::move(error);
    scheduleNotification();
}

void PartialStreamBase::scheduleNotification()
{
    if (m_notificationPending)
        return;
    m_notificationPending = true;
    QMetaObject::invokeMethod(this, &PartialStreamBase::notify, Qt::QueuedConnection);
}

void PartialStreamBase::notify()
{
    m_notificationPending = false;
    // A slot may delete this stream during the signal, so the pointer is tested before any member
    // is read again.
    const QPointer<PartialStreamBase> alive(this);
    if (hasPartials())
        emit partialsAvailable();
    if (alive && m_finished && !m_finishAnnounced) {
        m_finishAnnounced = true;
        emit finished();
    }
}

} // namespace scrivet
