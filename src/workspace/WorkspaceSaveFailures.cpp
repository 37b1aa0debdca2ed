/*
 * Listens to the context's save signals to keep one failing flag and to schedule retries. A failed
 * save updates the flag and then asks for a retry; the retry saves through saveWorkspace, and its
 * own outcome signal either schedules the next try or resets the wait.
 */
#include "workspace/WorkspaceSaveFailures.h"

#include "store/Context.h"
#include "workspace/ContinuousClock.h"
#include "workspace/WorkspaceSave.h"

#include <algorithm>

namespace scrivet {

WorkspaceSaveFailures::WorkspaceSaveFailures(store::Context &context, ContinuousClock &continuousClock)
    : m_context(context)
    , m_continuousClock(continuousClock)
{
    connect(&m_context, &store::Context::saveFailed, this, &WorkspaceSaveFailures::followSave);
    connect(&m_context, &store::Context::didSave, this, &WorkspaceSaveFailures::followSave);
    connect(&m_context, &store::Context::saveFailed, this, &WorkspaceSaveFailures::retryLater);
    connect(&m_context, &store::Context::didSave, this, [this] { m_retryDelay = firstRetryDelay; });
}

void WorkspaceSaveFailures::followSave()
{
    // An old error stops counting once nothing is pending, so both are checked.
    const bool failing = m_context.lastSaveError().has_value() && m_context.hasChanges();
    if (failing == m_failing)
        return;
    m_failing = failing;
    emit failingChanged();
}

void WorkspaceSaveFailures::retryLater()
{
    if (m_retryScheduled)
        return;
    m_retryScheduled = true;
    const std::chrono::milliseconds delay = m_retryDelay;
    // Successive waits are 2, 4, 8, 16, 32 and then 60 seconds, as 64 is capped.
    m_retryDelay = std::min(m_retryDelay * 2, lastRetryDelay);
    m_continuousClock.after(delay, this, [this] {
        // Cleared before the save: if that save fails, retryLater may run before it returns, and a
        // flag still set would end the retries.
        m_retryScheduled = false;
        if (m_context.lastSaveError() && m_context.hasChanges())
            saveWorkspace(m_context, u"retry");
    });
}

QString WorkspaceSaveFailures::failureText() const
{
    if (!m_failing)
        return {};
    return QStringLiteral("Your latest changes could not be saved yet; Scrivet keeps them and tries again with your "
                          "next change.");
}

bool WorkspaceSaveFailures::takeQuitWarning()
{
    if (m_quitWarningGiven || !m_context.lastSaveError() || !m_context.hasChanges())
        return false;
    m_quitWarningGiven = true;
    return true;
}

} // namespace scrivet
