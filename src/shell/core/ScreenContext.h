#pragma once

#include <functional>

class QWidget;

namespace scrivet {

class BriefExtractionCoordinator;
class Clock;
class FileChooser;
class LLMClient;
class MentorContextStore;
class MentorPresenceController;
class Preferences;
class Project;
class WorkspaceFinishing;
class WorkspaceStore;
class WorkspaceWordExport;

// What every screen of the main window's content area is built over: the
// application's services, each living as long as the window's content. The
// screens hold the references, never copies of the services.
struct ScreenContext {
    WorkspaceStore &workspace;
    MentorPresenceController &presence;
    MentorContextStore &mentorContext;
    LLMClient &llmClient;
    FileChooser &fileChooser;
    WorkspaceWordExport &wordExport;
    WorkspaceFinishing &finishing;
    BriefExtractionCoordinator &briefExtraction;
    Preferences &preferences;
    const Clock &clock;
    // Shows a piece's material map over `from`'s window; none hides the
    // buttons that open it.
    std::function<void(Project &, QWidget *from)> openMaterialMap;
};

} // namespace scrivet
