#include "voicelab/VoiceLabScreens.h"

#include "shell/parts/ScreenRegistry.h"

namespace scrivet {

void registerVoiceLabScreens(ScreenRegistry &registry)
{
    Q_UNUSED(registry);
}

} // namespace scrivet
