#include "assembly/AssemblyScreens.h"

#include "shell/parts/ScreenRegistry.h"

namespace scrivet {

void registerAssemblyScreens(ScreenRegistry &registry)
{
    Q_UNUSED(registry);
}

} // namespace scrivet
