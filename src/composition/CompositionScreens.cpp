#include "composition/CompositionScreens.h"

#include "composition/CompositionView.h"
#include "composition/core/RememberedMarginTabs.h"
#include "shell/parts/ScreenRegistry.h"

#include <memory>

namespace scrivet {

void registerCompositionScreens(ScreenRegistry &registry)
{
    // The margin's last tab per piece lasts as long as the registration,
    // across visits of the room.
    auto tabs = std::make_shared<RememberedMarginTabs>();
    registry.setRoom(Phase::composition, [tabs](const ScreenContext &context, Project &project) -> ScreenWidget * {
        return new CompositionView(context, project, *tabs);
    });
}

} // namespace scrivet
