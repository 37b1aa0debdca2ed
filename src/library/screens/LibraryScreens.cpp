#include "library/screens/LibraryScreens.h"

#include "shell/parts/ScreenRegistry.h"

namespace scrivet {

void registerLibraryScreens(ScreenRegistry &registry)
{
    Q_UNUSED(registry);
}

} // namespace scrivet
