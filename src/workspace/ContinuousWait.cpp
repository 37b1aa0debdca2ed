/*
 * Withdraws a wait through a weak link, then drops it, so repeated cancels do nothing.
 */
#include "workspace/ContinuousWait.h"

#include "workspace/ContinuousWaits_p.h"

namespace scrivet {

void ContinuousWait::cancel()
{
    if (const std::shared_ptr<detail::ContinuousWaits> waits = m_waits.lock())
        waits->cancel(m_id);
    m_waits.reset();
}

} // namespace scrivet
