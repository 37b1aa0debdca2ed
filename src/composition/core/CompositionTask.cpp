/*
 * Copies of a handle share one state, so cancelling through one copy stops the work for all of
 * them.
 */
#include "composition/core/CompositionTask.h"

namespace scrivet {

CompositionTask CompositionTask::start()
{
    CompositionTask task;
    task.m_state = std::make_shared<State>();
    return task;
}

void CompositionTask::cancel() const
{
    if (m_state->cancelled)
        return;
    m_state->cancelled = true;
    m_state->wait.cancel();
    if (m_state->cancelFuture)
        m_state->cancelFuture();
}

void CompositionTask::waitsOn(ContinuousWait wait) const
{
    // A wait arriving after cancellation is withdrawn at once.
    if (m_state->cancelled)
        wait.cancel();
    else
        m_state->wait = std::move(wait);
}

} // namespace scrivet
