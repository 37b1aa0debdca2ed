/*
 * Connects four content screens to the views that show them, so that the rest of the program needs
 * only the registry to open one.
 */
#include "library/screens/LibraryScreens.h"

#include "library/screens/LibraryAtriumView.h"
#include "library/screens/ShelfViews.h"
#include "library/screens/VersionsView.h"
#include "shell/parts/ScreenRegistry.h"

namespace scrivet {

// Builds no view itself: each lambda makes a new one from its context when called and hands the
// bare pointer to its caller.
void registerLibraryScreens(ScreenRegistry &registry)
{
    registry.setScreen(ContentScreen::library,
                       [](const ScreenContext &context) { return new LibraryAtriumView(context); });
    registry.setScreen(ContentScreen::archive, [](const ScreenContext &context) { return new ArchiveView(context); });
    registry.setScreen(ContentScreen::trash, [](const ScreenContext &context) { return new TrashView(context); });
    registry.setScreen(ContentScreen::versions, [](const ScreenContext &context) { return new VersionsView(context); });
}

} // namespace scrivet
