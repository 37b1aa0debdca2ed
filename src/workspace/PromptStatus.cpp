/*
 * Derives a prompt's status from its piece's records, testing the furthest stage first, so a
 * prompt with both interview turns and a live draft is drafted.
 */
#include "workspace/PromptStatus.h"

#include "model/conversation/InterviewTurn.h"
#include "model/discovery/DiscoveryHarvestRecord.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"

#include <algorithm>

namespace scrivet {

namespace {

template <typename T>
bool anyOfPrompt(const QList<T *> &records, const QUuid &promptID)
{
    // Compared as optionals, so a record without a prompt id never matches, not even a null id.
    return std::any_of(records.begin(), records.end(),
                       [&](const T *record) { return record->promptID() == std::optional(promptID); });
}

} // namespace

PromptStatus promptStatusOf(const Prompt &prompt)
{
    const Project *project = prompt.project();
    if (!project)
        return PromptStatus::notStarted;
    const QUuid id = prompt.id();
    // Tested before the live drafts, which would otherwise answer drafted for a finished prompt.
    if (project->currentFinalDraft(id))
        return PromptStatus::final;
    if (anyOfPrompt(project->liveDrafts(), id))
        return PromptStatus::drafted;
    if (anyOfPrompt(project->interviewTurns(), id) || anyOfPrompt(project->discoveryHarvests(), id))
        return PromptStatus::inDiscovery;
    return PromptStatus::notStarted;
}

} // namespace scrivet
