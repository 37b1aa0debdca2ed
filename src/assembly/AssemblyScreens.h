#pragma once

namespace scrivet {

class ScreenRegistry;

// Enters this folder's screens in the main window's registry.
void registerAssemblyScreens(ScreenRegistry &registry);

} // namespace scrivet
