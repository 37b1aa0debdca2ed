#include "startup/ScrivetApp.h"

#include "app/CritiqueResultStore.h"
#include "app/ImportedOriginalStore.h"
#include "app/PieceSideFiles.h"
#include "app/TranscriptStore.h"
#include "core/WorkPool.h"
#include "llm/ClaudeCLITransport.h"
#include "llm/KeychainService.h"
#include "llm/LLMClient.h"
#include "llm/QtKeychainStore.h"
#include "model/project/Paragraph.h"
#include "shell/core/RailCeremonyController.h"
#include "startup/AppIdentity.h"
#include "startup/AppServices.h"
#include "startup/QuitLockWait_p.h"
#include "startup/UnsavedChangesKeeper.h"
#include "startup/UnsavedChangesRecovery.h"
#include "startup/UnsavedChangesRoom.h"
#include "startup/WritingBackupService.h"
#include "store/Context.h"
#include "workspace/MentorPresenceController.h"
#include "workspace/PieceModelWork.h"
#include "workspace/WorkspaceStore.h"

#include <QNetworkAccessManager>
#include <algorithm>

namespace scrivet {

namespace {

// The side files of the application folder; none when it cannot be made
// (a piece deleted for good then keeps its side files).
std::unique_ptr<PieceSideFiles> applicationSideFiles(const FileManager &files)
{
    try {
        return std::make_unique<PieceSideFiles>(TranscriptStore(std::nullopt, files),
                                                CritiqueResultStore(std::nullopt, files),
                                                ImportedOriginalStore(std::nullopt, files));
    } catch (const FileError &error) {
        qWarning("%s", qUtf8Printable(QStringLiteral("[ScrivetApp] side files unavailable: ") + error.description()));
        return nullptr;
    }
}

} // namespace

ScrivetApp::Setup ScrivetApp::Setup::system()
{
    Setup setup;
    setup.secrets = std::make_shared<QtKeychainStore>();
    setup.baseURL = QUrl(AppIdentity::apiBaseURL);
    setup.preferences = std::make_unique<SettingsPreferences>();
    setup.clock = std::make_unique<SystemClock>();
    setup.continuousClock = std::make_unique<BootTimeClock>();
    setup.environment = QProcessEnvironment::systemEnvironment();
    return setup;
}

ScrivetApp::ScrivetApp(Setup setup, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
    , m_session(new QNetworkAccessManager(this))
{
    // The one model client, with both routes.
    m_llmClient =
        std::make_unique<LLMClient>(m_setup.baseURL, m_session,
                                    KeychainService(m_setup.secrets, AppIdentity::identifier,
                                                    AppIdentity::keychainAccount, AppIdentity::legacyKeychainService),
                                    std::nullopt, timerRetryWait(), *m_setup.preferences);
    m_llmClient->setCommandLineRoute(m_setup.commandLineRoute ? std::move(m_setup.commandLineRoute)
                                                              : std::make_unique<ClaudeCLITransport>());

    m_mentorPresenceController = std::make_unique<MentorPresenceController>();
    m_railCeremony = std::make_unique<RailCeremonyController>(*m_setup.preferences, m_setup.clock->now());

    m_isTestHost = m_setup.environment.contains(QString::fromLatin1(AppIdentity::testHostVariable));
    m_storeOpening.emplace(m_isTestHost
                               ? ScrivetStore::testHostOpening(m_setup.files, *m_setup.clock)
                               : ScrivetStore::Opening(std::nullopt, std::nullopt, m_setup.files, *m_setup.clock));
    m_storeRetry.setSingleShot(true);
    m_storeRetry.setInterval(m_setup.openLockWait.betweenTries);
    connect(&m_storeRetry, &QTimer::timeout, this, &ScrivetApp::tryOpeningStore);
    tryOpeningStore();
}

void ScrivetApp::tryOpeningStore()
{
    const OpenLockWait &lockWait = m_setup.openLockWait;
    ++m_storeTries;
    if (m_storeTries > 1 && lockWait.beforeTry)
        lockWait.beforeTry(m_storeTries);
    // Only the first try, before any window, waits for the lock: a later one
    // runs on the event loop, which a wait inside the store would stop.
    ScrivetStore::OpenResult opened =
        m_storeOpening->next(m_storeTries == 1 ? lockWait.firstTry : std::chrono::milliseconds(0));
    auto *failure = std::get_if<ScrivetStore::OpenFailure>(&opened);
    // Another program holding the store's lock leaves it whole: the open is
    // tried again while that program may let go.
    if (failure && failure->isLocked() && m_storeTries < lockWait.tries) {
        if (m_storeTries == 1)
            qWarning("%s",
                     qUtf8Printable(QStringLiteral("[ScrivetApp] another program holds %1; trying again, "
                                                   "%2 tries in all")
                                        .arg(failure->storeURL.toLocalFile(), QString::number(lockWait.tries))));
        m_storeRetry.start();
        return;
    }
    m_storeOpening.reset();
    const bool waited = m_storeTries > 1;
    if (failure && failure->isLocked() && waited)
        qWarning("%s",
                 qUtf8Printable(QStringLiteral("[ScrivetApp] another program still holds %1 after %2 tries: %3")
                                    .arg(failure->storeURL.toLocalFile(), QString::number(m_storeTries),
                                         failure->errorDescription())));
    if (failure)
        m_storeFailure = std::move(*failure);
    else
        startServices(std::move(std::get<std::unique_ptr<store::Context>>(opened)));
    if (waited)
        emit storeWaitEnded();
}

void ScrivetApp::startServices(std::unique_ptr<store::Context> store)
{
    // A test host's pieces live in its temporary store; their side files
    // must not reach the writer's own folder.
    if (!m_isTestHost)
        m_sideFiles = applicationSideFiles(m_setup.files);
    m_services = std::make_unique<AppServices>(
        std::move(store), *m_llmClient, m_isTestHost,
        AppServices::Environment{*m_setup.clock, *m_setup.continuousClock, *m_setup.preferences, m_sideFiles.get()});
    m_unsavedChangesNotice = UnsavedChangesRecovery::restore(m_services->workspace(), unsavedChangesFile());
    m_unsavedChangesKeeper = std::make_unique<UnsavedChangesKeeper>(m_services->workspace(), unsavedChangesFile());
    // Room for what the next quit may not save, made while the disk has it;
    // a test host's store is thrown away.
    if (!m_isTestHost) {
        m_unsavedChangesRoom = new UnsavedChangesRoom(unsavedChangesFile(), m_services->sharedModelContext(), this);
        connect(m_unsavedChangesKeeper.get(), &UnsavedChangesKeeper::copyMade, m_unsavedChangesRoom,
                &UnsavedChangesRoom::holdCopiesOf);
    }
}

UnsavedChangesFile ScrivetApp::unsavedChangesFile() const
{
    return UnsavedChangesFile(m_services->sharedModelContext().path(), m_setup.files, m_setup.sideFileWrites);
}

ScrivetApp::~ScrivetApp()
{
    quit();
}

void ScrivetApp::startNewWritingRoom()
{
    if (m_services)
        m_services->workspace().openNewDraftDesk();
}

void ScrivetApp::askTheMentor()
{
    m_mentorPresenceController->setInvocationNonce(m_mentorPresenceController->invocationNonce() + 1);
}

void ScrivetApp::backToYourDraft()
{
    if (!m_services)
        return;
    m_railCeremony->recordCmd1Use(m_setup.clock->now());
    m_services->workspace().returnToWorkshop();
}

void ScrivetApp::copyConversationExport()
{
    if (m_services)
        m_services->workspace().copyConversationExport();
}

void ScrivetApp::exportConversationToFile(const std::function<std::optional<QString>(const QString &)> &chooseFile)
{
    if (m_services)
        m_services->workspace().exportConversationToFile(chooseFile);
}

void ScrivetApp::runLaunchTask()
{
    if (!m_services || m_launchCount > 0)
        return;
    ++m_launchCount;
    m_services->workspace().bootstrap();
}

bool ScrivetApp::saveBeforeQuitting()
{
    if (m_hasQuit || !m_services)
        return false;
    WorkspaceStore &workspace = m_services->workspace();
    workspace.applicationWillTerminate();
    return workspace.saveFailing();
}

bool ScrivetApp::quitKeepsUnsavedChanges()
{
    if (!m_services || !m_services->workspace().modelContext().hasChanges())
        return false;
    // The file brings back the text of each piece and every other record
    // change; a paragraph of no piece has no text to come back in.
    return std::ranges::none_of(m_services->workspace().modelContext().unsavedRecords(),
                                [](const store::Record *record) {
                                    return &record->entity() == &Paragraph::staticEntity() &&
                                        !static_cast<const Paragraph *>(record)->project();
                                }) &&
        m_unsavedChangesKeeper->keepsWhatIsUnsaved();
}

std::chrono::milliseconds ScrivetApp::longestQuit() const
{
    // The save before quitting, the recovery file, the unsent-text file and
    // the store's last checkpoint are short writes of their own.
    constexpr std::chrono::milliseconds filesAndClosing{5000};
    return m_setup.pieceWorkWaitAtQuit + m_setup.lastSaveWaitAtQuit + WritingBackupService::defaultQuitTimeLimit +
        m_setup.backgroundPoolsWaitAtQuit + filesAndClosing;
}

bool ScrivetApp::quit()
{
    if (m_hasQuit)
        return false;
    m_hasQuit = true;
    // A store still waited for is left alone.
    m_storeRetry.stop();
    m_storeOpening.reset();
    if (!m_services)
        return false;
    // The screens commit what the writer typed before the last save.
    emit quitting();
    WorkspaceStore &workspace = m_services->workspace();
    // A reading or harvest the writer asked for lands in its piece before
    // the last save rather than being cut by the end of the process.
    workspace.pieceWork().letRunningWorkLand(m_setup.pieceWorkWaitAtQuit);
    store::Context &context = m_services->sharedModelContext();
    // The editor's flush, the last save and whatever saves while the
    // services close share one wait for a lock another program holds: once
    // a save has failed, none waits again.
    const detail::QuitLockWait lockWait(context, m_setup.lastSaveWaitAtQuit, m_setup.setStoreLockWait);
    workspace.applicationWillTerminate();
    const bool lastSaveFailed = workspace.takeQuitWarning();
    // Whatever is still unsaved now is kept beside the store at once, in one
    // write over what the failed saves before kept there: the backup's last
    // sync and the closing come after it.
    if (context.hasChanges())
        m_unsavedChangesKeeper->keepAtQuit();
    m_unsavedChangesKeeper.reset();
    m_services->writingBackup().flushBeforeTermination();
    emit servicesClosing();
    m_services.reset();
    // What still runs in the background ends now, while a watchdog that
    // ends a stuck quit still watches, or is left to end with the process
    // (the end of the application object does not wait for it again).
    endBackgroundPools(m_setup.backgroundPoolsWaitAtQuit);
    // A room grown meanwhile is kept for the next launch.
    if (m_unsavedChangesRoom)
        m_unsavedChangesRoom->finishAtQuit();
    return lastSaveFailed;
}

} // namespace scrivet
