#include "composition/CompositionScreens.h"

#include "shell/parts/ScreenRegistry.h"

namespace scrivet {

void registerCompositionScreens(ScreenRegistry &registry)
{
    Q_UNUSED(registry);
}

} // namespace scrivet
