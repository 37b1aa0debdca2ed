#include "library/screens/LibraryScreens.h"

#include "library/screens/LibraryAtriumView.h"
#include "shell/parts/ScreenRegistry.h"

namespace scrivet {

void registerLibraryScreens(ScreenRegistry &registry)
{
    registry.setScreen(ContentScreen::library,
                       [](const ScreenContext &context) { return new LibraryAtriumView(context); });
}

} // namespace scrivet
