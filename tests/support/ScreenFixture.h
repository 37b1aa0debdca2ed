#pragma once

// What the main window's screens are built over, for widget tests: a
// workspace over a store in a temporary folder, a model client pointed at the
// fake Messages API server, a scripted file chooser, the Word export, the
// finishing and the brief extraction. Link scrivet_shell_core and
// scrivet_test_support.

#include "ApiClientHarness.h"
#include "ScriptedFileChooser.h"
#include "WorkspaceFixture.h"
#include "brief/engine/BriefExtractionCoordinator.h"
#include "brief/engine/BriefExtractionService.h"
#include "shell/core/ScreenContext.h"
#include "word/flows/WorkspaceFinishing.h"
#include "word/flows/WorkspaceWordExport.h"
#include "workspace/MentorPresenceController.h"

namespace scrivet::test {

class ScreenFixture : public WorkspaceFixture {
public:
    // The context of every screen; `openMaterialMap` as the window would give it.
    ScreenContext screenContext(std::function<void(Project &, QWidget *)> openMaterialMap = {})
    {
        return ScreenContext{workspace(),
                             presence,
                             mentor(),
                             llm.client,
                             chooser,
                             wordExport,
                             finishing,
                             briefExtraction,
                             preferences(),
                             clock(),
                             std::move(openMaterialMap)};
    }

    ApiClientHarness llm;
    ScriptedFileChooser chooser;
    MentorPresenceController presence;
    WorkspaceWordExport wordExport{workspace(), chooser};
    WorkspaceFinishing finishing{workspace(), wordExport, chooser};
    BriefExtractionService briefExtractionService{llm.client};
    BriefExtractionCoordinator briefExtraction{briefExtractionService};
};

} // namespace scrivet::test
