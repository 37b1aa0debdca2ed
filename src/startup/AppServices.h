#pragma once

#include "core/Clock.h"
#include "core/Preferences.h"
#include "workspace/ContinuousClock.h"

#include <memory>

namespace scrivet {

class BriefExtractionCoordinator;
class BriefExtractionService;
class LLMClient;
class MentorContextStore;
class PhaseCoordinator;
class PieceSideFiles;
class WorkspaceStore;
class WritingBackupService;

namespace store {
class Context;
}

// What exists only with an open store, built in this order: the store's one
// context, the mentor's context store (a window of 32 turns), the phase
// coordinator, the workspace store, the workspace's four voice services
// over the shared model client, the brief extraction over the same client,
// and the writing backup service, whose last
// sync at quit first commits the editor's pending text. Owns them all; destroyed in reverse order,
// the store's context last.
class AppServices {
public:
    struct Environment {
        const Clock &clock;
        ContinuousClock &continuousClock;
        Preferences &preferences;
        // The side files of a piece deleted for good; none leaves them.
        const PieceSideFiles *sideFiles = nullptr;
    };

    AppServices(std::unique_ptr<store::Context> modelContainer, LLMClient &llmClient, bool isTestHost,
                const Environment &environment);
    ~AppServices();

    store::Context &sharedModelContext() const { return *m_modelContainer; }
    MentorContextStore &mentorContextStore() const { return *m_mentorContextStore; }
    PhaseCoordinator &phaseCoordinator() const { return *m_phaseCoordinator; }
    WorkspaceStore &workspace() const { return *m_workspace; }
    WritingBackupService &writingBackup() const { return *m_writingBackup; }
    // The one extraction of brief documents every screen starts and watches.
    BriefExtractionCoordinator &briefExtraction() const { return *m_briefExtraction; }
    bool isTestHost() const { return m_isTestHost; }

private:
    std::unique_ptr<store::Context> m_modelContainer;
    std::unique_ptr<MentorContextStore> m_mentorContextStore;
    std::unique_ptr<PhaseCoordinator> m_phaseCoordinator;
    std::unique_ptr<WorkspaceStore> m_workspace;
    std::unique_ptr<BriefExtractionService> m_briefExtractionService;
    std::unique_ptr<BriefExtractionCoordinator> m_briefExtraction;
    // A test host's backup decision and folder, kept apart from the writer's
    // own so its pieces never reach the writer's backup folder.
    std::unique_ptr<Preferences> m_testHostBackupPreferences;
    std::unique_ptr<WritingBackupService> m_writingBackup;
    bool m_isTestHost;
};

} // namespace scrivet
