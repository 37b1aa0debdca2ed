#include "shell/Screens.h"

#include "assembly/AssemblyScreens.h"
#include "composition/CompositionScreens.h"
#include "concept/ConceptScreens.h"
#include "critique/CritiqueScreens.h"
#include "library/screens/LibraryScreens.h"
#include "voicelab/VoiceLabScreens.h"

namespace scrivet {

void registerScreens(ScreenRegistry &registry)
{
    registerConceptScreens(registry);
    registerAssemblyScreens(registry);
    registerCompositionScreens(registry);
    registerCritiqueScreens(registry);
    registerVoiceLabScreens(registry);
    registerLibraryScreens(registry);
}

} // namespace scrivet
