/*
 * Answers a status request from a hash keyed by prompt id, after comparing five per-entity change
 * stamps with those seen at the last request; a prompt not in the hash is worked out and kept.
 */
#include "shell/core/PromptStatusCache.h"

#include "model/conversation/InterviewTurn.h"
#include "model/discovery/DiscoveryHarvestRecord.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "store/Context.h"

namespace scrivet {

PromptStatusCache::PromptStatusCache(store::Context &context) : m_context(context), m_stamps(currentStamps())
{
}

PromptStatusCache::Stamps PromptStatusCache::currentStamps() const
{
    return {m_context.changeStamp(Prompt::staticEntity()), m_context.changeStamp(Draft::staticEntity()),
            m_context.changeStamp(InterviewTurn::staticEntity()),
            m_context.changeStamp(DiscoveryHarvestRecord::staticEntity()),
            m_context.changeStamp(Project::staticEntity())};
}

PromptStatus PromptStatusCache::status(const Prompt &prompt)
{
    const Stamps now = currentStamps();
    if (now != m_stamps) {
        // The stamps are per kind of record, not per prompt, so one changed draft or project drops
        // the statuses of all prompts.
        m_statuses.clear();
        m_stamps = now;
    }
    const auto found = m_statuses.constFind(prompt.id());
    if (found != m_statuses.constEnd())
        return *found;
    ++m_computations;
    const PromptStatus status = promptStatusOf(prompt);
    m_statuses.insert(prompt.id(), status);
    return status;
}

} // namespace scrivet
