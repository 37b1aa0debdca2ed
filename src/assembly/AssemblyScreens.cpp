/*
 * Registers a factory that makes a new AssemblyView for the assembly phase each time it is called.
 */
#include "assembly/AssemblyScreens.h"

#include "assembly/AssemblyView.h"
#include "shell/parts/ScreenRegistry.h"

namespace scrivet {

void registerAssemblyScreens(ScreenRegistry &registry)
{
    registry.setRoom(Phase::assembly, [](const ScreenContext &context, Project &project) -> ScreenWidget * {
        return new AssemblyView(context, project);
    });
}

} // namespace scrivet
