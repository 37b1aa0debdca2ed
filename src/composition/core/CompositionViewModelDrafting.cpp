#include "composition/core/CompositionViewModel.h"

// First drafts, the assembly seed and re-drafts. Stand-ins until drafting
// lands: each only moves the phase as the real operation begins.
namespace scrivet {

void CompositionViewModel::startDraftGeneration(Project &)
{
    setPhase(Phase::generating());
}

void CompositionViewModel::startReDraftFromConcept(Project &)
{
    setPhase(Phase::generating());
}

void CompositionViewModel::seedDraftFromAssembly(Project &)
{
    setPhase(Phase::ready());
}

} // namespace scrivet
