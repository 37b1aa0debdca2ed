/*
 * Builds the services that work over one open store and wires them together. The context comes
 * first, since the mentor's store, the workspace and the backup are all built on it; the workspace
 * then takes the voice services, and brief extraction is tied to its piece work. Two callbacks
 * reach the workspace through guarded pointers. The destructor takes everything down in the
 * opposite direction, so a service goes before what it was built on.
 */
#include "startup/AppServices.h"

#include "brief/engine/BriefExtractionCoordinator.h"
#include "brief/engine/BriefExtractionService.h"
#include "startup/WritingBackupService.h"
#include "store/Context.h"
#include "voice/engine/HedgeJudgeService.h"
#include "voice/engine/VoiceImitationService.h"
#include "voice/engine/VoicePortraitService.h"
#include "voice/engine/VoiceReadingService.h"
#include "workspace/MentorContextStore.h"
#include "workspace/PhaseCoordinator.h"
#include "workspace/PieceModelWork.h"
#include "workspace/WorkspaceStore.h"

#include <QPointer>

namespace scrivet {

AppServices::AppServices(std::unique_ptr<store::Context> modelContainer, LLMClient &llmClient, bool isTestHost,
                         const Environment &environment)
    : m_modelContainer(std::move(modelContainer))
    , m_isTestHost(isTestHost)
{
    m_mentorContextStore = std::make_unique<MentorContextStore>(
        *m_modelContainer, MentorContextStore::defaultWindowSize, environment.clock);
    m_phaseCoordinator = std::make_unique<PhaseCoordinator>();
    m_workspace =
        std::make_unique<WorkspaceStore>(*m_modelContainer, *m_mentorContextStore, *m_phaseCoordinator, nullptr,
                                         WorkspaceStore::Environment{environment.clock, environment.continuousClock,
                                                                     environment.preferences, environment.sideFiles});
    m_workspace->setHedgeJudge(std::make_shared<HedgeJudgeService>(llmClient));
    m_workspace->setVoicePieceReader(std::make_shared<VoiceReadingService>(llmClient));
    m_workspace->setVoicePortraitWriter(std::make_shared<VoicePortraitService>(llmClient, environment.clock));
    m_workspace->setVoiceImitator(std::make_shared<VoiceImitationService>(llmClient));
    m_briefExtractionService = std::make_unique<BriefExtractionService>(llmClient);
    m_briefExtraction = std::make_unique<BriefExtractionCoordinator>(*m_briefExtractionService);
    // A brief's extraction is the piece's work: a quit lets it land, the
    // runs still waiting their turn included.
    m_briefExtraction->setFollower(
        [workspace = QPointer<WorkspaceStore>(m_workspace.get())](const QUuid &projectID, QFuture<BriefChecklist> call,
                                                                  std::function<void()> landed) {
            // With the workspace gone the call is not followed, and `landed` is not run from here.
            if (workspace)
                workspace->pieceWork().follow<BriefChecklist>(projectID, QStringLiteral("brief.extraction"), call,
                                                              [landed](QFuture<BriefChecklist>) { landed(); });
        });
    // The coordinator is the receiver, so Qt drops this connection when it is destroyed, which
    // happens before the workspace goes.
    QObject::connect(&m_workspace->pieceWork(), &PieceModelWork::landingBeforeQuit, m_briefExtraction.get(),
                     &BriefExtractionCoordinator::startEveryWaitingRun);
    // Made before the backup folder below, which is built over it; it stays null outside a test
    // host.
    if (isTestHost)
        m_testHostBackupPreferences = std::make_unique<MemoryPreferences>();
    Preferences &backupPreferences = isTestHost ? *m_testHostBackupPreferences : environment.preferences;
    m_writingBackup = std::make_unique<WritingBackupService>(
        *m_modelContainer, std::make_unique<BackupFolder>(backupPreferences),
        WritingBackupService::Environment{environment.clock, environment.continuousClock});
    m_writingBackup->setBeforeFlush([workspace = QPointer<WorkspaceStore>(m_workspace.get())] {
        if (workspace)
            workspace->flushPendingEdit();
    });
}

AppServices::~AppServices()
{
    // Goes first, while the workspace its flush callback points to still exists. A test host's
    // in-memory preferences are not reset here: they are freed as a member after this body, so
    // they outlast the backup built over them.
    m_writingBackup.reset();
    m_briefExtraction.reset();
    // Only after the coordinator, which was given a reference to this service.
    m_briefExtractionService.reset();
    m_workspace.reset();
    m_phaseCoordinator.reset();
    m_mentorContextStore.reset();
    m_modelContainer.reset();
}

} // namespace scrivet
