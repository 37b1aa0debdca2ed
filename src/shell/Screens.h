#pragma once

namespace scrivet {

class ScreenRegistry;

// Enters every screen folder's screens in the registry.
void registerScreens(ScreenRegistry &registry);

} // namespace scrivet
