/*
 * Both screens are built as a VoiceLabView from the context they are opened with; the flag, true
 * for onboarding, is all that differs between them.
 */
#include "voicelab/VoiceLabScreens.h"

#include "shell/parts/ScreenRegistry.h"
#include "voicelab/VoiceLabView.h"

namespace scrivet {

void registerVoiceLabScreens(ScreenRegistry &registry)
{
    registry.setScreen(ContentScreen::voiceLab,
                       [](const ScreenContext &context) { return new VoiceLabView(context, false); });
    registry.setScreen(ContentScreen::voiceLabOnboarding,
                       [](const ScreenContext &context) { return new VoiceLabView(context, true); });
}

} // namespace scrivet
