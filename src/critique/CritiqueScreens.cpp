#include "critique/CritiqueScreens.h"

#include "shell/parts/ScreenRegistry.h"

namespace scrivet {

void registerCritiqueScreens(ScreenRegistry &registry)
{
    Q_UNUSED(registry);
}

} // namespace scrivet
