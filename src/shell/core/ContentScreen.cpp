/*
 * Maps the window's location to the screen to show, and decides when the prompt sidebar appears.
 * Both are plain functions of their arguments and keep no state.
 */
#include "shell/core/ContentScreen.h"

#include "model/project/Project.h"
#include "model/project/Prompt.h"

namespace scrivet {

ContentScreen contentScreenFor(WorkspaceLocation location, bool hasActiveProject)
{
    // Each listed location returns, and there is no default, so a compiler can warn when a new
    // location is left out. The return after the switch covers only values outside the list.
    switch (location) {
    case WorkspaceLocation::workshop:
        return hasActiveProject ? ContentScreen::workshop : ContentScreen::nothingUnderway;
    case WorkspaceLocation::newDraft: return ContentScreen::newDraftDesk;
    case WorkspaceLocation::library: return ContentScreen::library;
    case WorkspaceLocation::voiceLab: return ContentScreen::voiceLab;
    case WorkspaceLocation::voiceLabOnboarding: return ContentScreen::voiceLabOnboarding;
    case WorkspaceLocation::critique: return hasActiveProject ? ContentScreen::critique : ContentScreen::newDraftDesk;
    case WorkspaceLocation::trash: return ContentScreen::trash;
    case WorkspaceLocation::archive: return ContentScreen::archive;
    case WorkspaceLocation::versions: return hasActiveProject ? ContentScreen::versions : ContentScreen::newDraftDesk;
    }
    return ContentScreen::nothingUnderway;
}

bool showsPromptSidebar(const Project &project)
{
    // One prompt gives false, two give true.
    return project.prompts().size() >= 2;
}

} // namespace scrivet
