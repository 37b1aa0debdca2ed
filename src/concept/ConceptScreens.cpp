/*
 * Ties the discovery phase to the Concept room by registering a function that builds a new
 * ConceptView for a project.
 */
#include "concept/ConceptScreens.h"

#include "concept/ConceptView.h"
#include "shell/parts/ScreenRegistry.h"

namespace scrivet {

void registerConceptScreens(ScreenRegistry &registry)
{
    registry.setRoom(Phase::discovery, [](const ScreenContext &context, Project &project) -> ScreenWidget * {
        return new ConceptView(context, project);
    });
}

} // namespace scrivet
