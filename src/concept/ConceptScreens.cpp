#include "concept/ConceptScreens.h"

#include "shell/parts/ScreenRegistry.h"

namespace scrivet {

void registerConceptScreens(ScreenRegistry &registry)
{
    Q_UNUSED(registry);
}

} // namespace scrivet
