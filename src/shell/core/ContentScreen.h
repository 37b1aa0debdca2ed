#pragma once

#include "workspace/WorkspaceLocation.h"

namespace scrivet {

class Project;

// The one screen the main window's content area shows.
enum class ContentScreen {
    workshop, // the room of the active piece's phase, with its prompt sidebar
    nothingUnderway,
    newDraftDesk,
    library,
    voiceLab,
    voiceLabOnboarding,
    critique,
    trash,
    archive,
    versions,
};

// From the location: the workshop without a piece shows the nothing-underway
// screen; the critique and versions screens without a piece show the desk.
ContentScreen contentScreenFor(WorkspaceLocation location, bool hasActiveProject);

// Whether the workshop shows the prompt sidebar beside the room: two prompts
// or more.
bool showsPromptSidebar(const Project &project);

// Every screen, in the order declared.
inline constexpr ContentScreen allContentScreens[] = {
    ContentScreen::workshop, ContentScreen::nothingUnderway,    ContentScreen::newDraftDesk, ContentScreen::library,
    ContentScreen::voiceLab, ContentScreen::voiceLabOnboarding, ContentScreen::critique,     ContentScreen::trash,
    ContentScreen::archive,  ContentScreen::versions,
};

} // namespace scrivet
