/*
 * Registers a factory with the screen registry that builds a CritiqueView from the given context.
 */
#include "critique/CritiqueScreens.h"

#include "critique/CritiqueView.h"
#include "shell/parts/ScreenRegistry.h"

namespace scrivet {

void registerCritiqueScreens(ScreenRegistry &registry)
{
    registry.setScreen(ContentScreen::critique, [](const ScreenContext &context) { return new CritiqueView(context); });
}

} // namespace scrivet
