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
    if (m_state->cancelFuture)
        m_state->cancelFuture();
}

} // namespace scrivet
