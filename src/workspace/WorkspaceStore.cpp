#include "workspace/WorkspaceStore.h"

#include "core/Text.h"
#include "model/conversation/InterviewTurn.h"
#include "model/project/AssemblyBlock.h"
#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "store/Context.h"
#include "workspace/MentorContextStore.h"
#include "workspace/PhaseCoordinator.h"
#include "workspace/WorkspaceLaunch.h"
#include "workspace/WorkspaceSave.h"
#include "workspace/WorkspaceTrash.h"
#include "workspace/WorkspaceVoice.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

namespace scrivet {

namespace {

// Stores `value` and tells the observers only when it differs from the
// stored one.
template <typename T, typename Notify>
void assign(T &field, T value, Notify notify)
{
    if (field == value)
        return;
    field = std::move(value);
    notify();
}

} // namespace

WorkspaceStore::WorkspaceStore(store::Context &modelContext, MentorContextStore &mentorContextStore,
                               PhaseCoordinator &phaseCoordinator, DiffSummarizing *diffSummaryService,
                               const Environment &environment, QObject *parent)
    : QObject(parent)
    , m_backgroundLLM(environment.continuousClock)
    , m_environment(environment)
    , m_modelContext(modelContext)
    , m_mentorContextStore(mentorContextStore)
    , m_phaseCoordinator(phaseCoordinator)
    , m_diffSummaryService(diffSummaryService)
    , m_launch(std::make_unique<WorkspaceLaunch>(*this))
    , m_trash(std::make_unique<WorkspaceTrash>(*this))
    , m_voice(std::make_unique<WorkspaceVoice>(*this))
{
    // The connections end with the store, so a notification after it is gone
    // reaches nobody.
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &WorkspaceStore::applicationWillTerminate);
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                applicationWillResignActive();
        });
    }
}

// A critique hand-off hold still kept is not released: it ends with the gate.
WorkspaceStore::~WorkspaceStore() = default;

bool WorkspaceStore::save(QStringView category)
{
    return saveWorkspace(m_modelContext, category);
}

void WorkspaceStore::setHedgeJudge(std::shared_ptr<HedgeJudging> service)
{
    assign(m_hedgeJudge, std::move(service), [this] { emit hedgeJudgeChanged(); });
}

void WorkspaceStore::setVoicePieceReader(std::shared_ptr<VoicePieceReading> service)
{
    assign(m_voicePieceReader, std::move(service), [this] { emit voicePieceReaderChanged(); });
}

void WorkspaceStore::setVoicePortraitWriter(std::shared_ptr<VoicePortraitWriting> service)
{
    assign(m_voicePortraitWriter, std::move(service), [this] { emit voicePortraitWriterChanged(); });
}

void WorkspaceStore::setVoiceImitator(std::shared_ptr<VoiceImitating> service)
{
    assign(m_voiceImitator, std::move(service), [this] { emit voiceImitatorChanged(); });
}

void WorkspaceStore::setActiveProject(Project *project)
{
    flushPendingEdit();
    assign(m_activeProject, project, [this] { emit activeProjectChanged(); });
    const QList<Prompt *> prompts = project ? project->orderedPrompts() : QList<Prompt *>();
    setActivePrompt(prompts.isEmpty() ? nullptr : prompts.first());
}

void WorkspaceStore::setActivePrompt(Prompt *prompt)
{
    flushPendingEdit();
    assign(m_activePrompt, prompt, [this] { emit activePromptChanged(); });
}

void WorkspaceStore::setLocation(WorkspaceLocation location)
{
    flushPendingEdit();
    assign(m_location, location, [this] { emit locationChanged(); });
}

void WorkspaceStore::setVersionsReturnLocation(WorkspaceLocation location)
{
    assign(m_versionsReturnLocation, location, [this] { emit versionsReturnLocationChanged(); });
}

void WorkspaceStore::setPendingEditFlush(std::optional<PendingEditFlush> registration)
{
    m_pendingEditFlush = std::move(registration);
}

void WorkspaceStore::flushPendingEdit()
{
    if (!m_pendingEditFlush)
        return;
    const PendingEditFlush taken = std::move(*m_pendingEditFlush);
    m_pendingEditFlush.reset();
    if (taken.flush)
        taken.flush();
}

void WorkspaceStore::setExportToastVisible(bool visible)
{
    assign(m_exportToastVisible, visible, [this] { emit exportToastVisibleChanged(); });
}

void WorkspaceStore::setExportToastMessage(const QString &message)
{
    assign(m_exportToastMessage, message, [this] { emit exportToastMessageChanged(); });
}

void WorkspaceStore::setDraftVersionToastVisible(bool visible)
{
    assign(m_draftVersionToastVisible, visible, [this] { emit draftVersionToastVisibleChanged(); });
}

void WorkspaceStore::setDraftVersionToastMessage(const QString &message)
{
    assign(m_draftVersionToastMessage, message, [this] { emit draftVersionToastMessageChanged(); });
}

void WorkspaceStore::showExportToast(const QString &message)
{
    showToast(ToastKind::exportToast, message);
}

void WorkspaceStore::showDraftVersionToast(const QString &message)
{
    showToast(ToastKind::draftVersion, message);
}

void WorkspaceStore::showToast(ToastKind kind, const QString &message)
{
    const bool isExport = kind == ToastKind::exportToast;
    quint64 &shown = isExport ? m_exportToastShown : m_draftVersionToastShown;
    const quint64 number = ++shown;
    if (isExport) {
        setExportToastMessage(message);
        setExportToastVisible(true);
    } else {
        setDraftVersionToastMessage(message);
        setDraftVersionToastVisible(true);
    }
    // Only the newest toast's wait hides it; an earlier wait ending while a
    // newer toast is up leaves it.
    m_environment.continuousClock.after(toastDuration, this, [this, isExport, number] {
        if (isExport && number == m_exportToastShown)
            setExportToastVisible(false);
        else if (!isExport && number == m_draftVersionToastShown)
            setDraftVersionToastVisible(false);
    });
}

void WorkspaceStore::setPendingReDraftRequest(const std::optional<ReDraftRequest> &request)
{
    assign(m_pendingReDraftRequest, request, [this] { emit pendingReDraftRequestChanged(); });
}

void WorkspaceStore::setPendingCompositionOpening(const std::optional<CompositionOpeningRequest> &request)
{
    assign(m_pendingCompositionOpening, request, [this] { emit pendingCompositionOpeningChanged(); });
}

void WorkspaceStore::setPendingBriefSheetProjectID(const std::optional<QUuid> &projectID)
{
    assign(m_pendingBriefSheetProjectID, projectID, [this] { emit pendingBriefSheetProjectIDChanged(); });
}

void WorkspaceStore::setPendingRevisionArrival(const std::optional<RevisionArrival> &arrival)
{
    assign(m_pendingRevisionArrival, arrival, [this] { emit pendingRevisionArrivalChanged(); });
}

void WorkspaceStore::setPendingRestoreNotice(const std::optional<RestoreNotice> &notice)
{
    assign(m_pendingRestoreNotice, notice, [this] { emit pendingRestoreNoticeChanged(); });
}

void WorkspaceStore::setImportedOriginalsDirectory(const std::optional<QString> &folder)
{
    assign(m_importedOriginalsDirectory, folder, [this] { emit importedOriginalsDirectoryChanged(); });
}

void WorkspaceStore::setCritiqueHandoffHold(const std::optional<BackgroundLLMGate::Hold> &hold)
{
    m_critiqueHandoffHold = hold;
}

void WorkspaceStore::requestCompositionOpening(const CompositionOpening &opening)
{
    if (!m_activeProject)
        return;
    setPendingCompositionOpening(CompositionOpeningRequest{
        m_activeProject->id(), m_activePrompt ? std::optional(m_activePrompt->id()) : std::nullopt, opening});
    setActivePhase(Phase::composition);
}

void WorkspaceStore::requestReDraft()
{
    if (!m_activeProject)
        return;
    setPendingReDraftRequest(
        ReDraftRequest{m_activeProject->id(), m_activePrompt ? std::optional(m_activePrompt->id()) : std::nullopt});
    setActivePhase(Phase::composition);
}

std::optional<CompositionOpening> WorkspaceStore::takePendingCompositionOpening(const Project &project,
                                                                                const std::optional<QUuid> &promptID)
{
    if (!m_pendingCompositionOpening)
        return std::nullopt;
    const CompositionOpeningRequest request = *m_pendingCompositionOpening;
    setPendingCompositionOpening(std::nullopt);
    if (request.projectID != project.id() || request.promptID != promptID)
        return std::nullopt;
    return request.opening;
}

bool WorkspaceStore::takePendingReDraftRequest(const Project &project, const std::optional<QUuid> &promptID)
{
    if (!m_pendingReDraftRequest)
        return false;
    const ReDraftRequest request = *m_pendingReDraftRequest;
    setPendingReDraftRequest(std::nullopt);
    return request.projectID == project.id() && request.promptID == promptID;
}

std::optional<RevisionArrival> WorkspaceStore::takePendingRevisionArrival(const Project &project)
{
    if (!m_pendingRevisionArrival)
        return std::nullopt;
    const RevisionArrival arrival = *m_pendingRevisionArrival;
    setPendingRevisionArrival(std::nullopt);
    if (arrival.projectID != project.id())
        return std::nullopt;
    return arrival;
}

bool WorkspaceStore::takePendingBriefSheetRequest(const Project &project)
{
    if (m_pendingBriefSheetProjectID != project.id())
        return false;
    setPendingBriefSheetProjectID(std::nullopt);
    return true;
}

void WorkspaceStore::beginCritiqueHandoff()
{
    m_backgroundLLM.release(m_critiqueHandoffHold);
    m_critiqueHandoffHold = m_backgroundLLM.hold(QStringLiteral("critique handoff"));
}

void WorkspaceStore::openCritique()
{
    if (!m_activeProject)
        return;
    m_activeProject->setLastVisitedRoom(ProjectRoom::critique);
    m_activeProject->updatedAt.set(clock().now());
    save(u"critique");
    setLocation(WorkspaceLocation::critique);
}

void WorkspaceStore::openNewDraftDesk()
{
    setLocation(WorkspaceLocation::newDraft);
}

void WorkspaceStore::returnToWorkshop()
{
    if (!m_activeProject)
        resumeMostRecentProject();
    setLocation(WorkspaceLocation::workshop);
}

void WorkspaceStore::renameProject(Project &project, const QString &title)
{
    const QString trimmed = text::trimmed(title);
    if (trimmed.isEmpty())
        return;
    project.title.set(trimmed);
    project.updatedAt.set(clock().now());
    save(u"rename");
}

void WorkspaceStore::setActivePhase(Phase phase)
{
    if (!m_activeProject)
        return;
    flushPendingEdit();
    // The flush may have moved the writer elsewhere; the phase is set on the
    // piece that is active now.
    Project *project = m_activeProject;
    if (!project)
        return;
    if (m_activePrompt)
        m_activePrompt->setCurrentPhase(phase);
    project->setCurrentPhase(phase);
    project->updatedAt.set(clock().now());
    project->setLastVisitedRoom(phase == Phase::discovery ? ProjectRoom::concept_ : ProjectRoom::composition);
    const std::optional<QUuid> promptID = m_activePrompt ? std::optional(m_activePrompt->id()) : std::nullopt;
    if (Draft *latest = project->latestDraft(promptID))
        latest->markPhaseVisited(phase);
    save(u"phase");
    m_phaseCoordinator.transition(phase, clock().now());
}

Project *WorkspaceStore::mostRecentProject() const
{
    store::FetchRequest newestFirst;
    newestFirst.sortBy.push_back(store::descending(QStringLiteral("updatedAt")));
    const QList<Project *> projects = m_modelContext.fetch<Project>(newestFirst);
    for (Project *project : projects) {
        if (project->deletedAt() || project->archivedAt())
            continue;
        if (!project->interviewTurns.isEmpty() || !project->paragraphs.isEmpty() || !project->liveDrafts().isEmpty()
            || !project->assemblyBlocks.isEmpty())
            return project;
    }
    return nullptr;
}

void WorkspaceStore::resumeMostRecentProject()
{
    Project *project = mostRecentProject();
    if (!project)
        return;
    setActiveProject(project);
    syncSinglePromptPhase(*project);
    m_phaseCoordinator.transition(currentPhase(), clock().now());
}

void WorkspaceStore::syncSinglePromptPhase(Project &project)
{
    const QList<Prompt *> prompts = project.prompts();
    if (prompts.size() != 1)
        return;
    Prompt *prompt = prompts.first();
    const Phase piecePhase = project.currentPhase();
    if (prompt->currentPhase() == piecePhase)
        return;
    prompt->setCurrentPhase(piecePhase);
    save(u"phase");
}

Phase WorkspaceStore::currentPhase() const
{
    if (m_activePrompt)
        return m_activePrompt->currentPhase();
    if (m_activeProject)
        return m_activeProject->currentPhase();
    return m_phaseCoordinator.current();
}

void WorkspaceStore::bootstrap()
{
    m_launch->bootstrap();
}

void WorkspaceStore::renumberDraftVersions()
{
    m_launch->renumberDraftVersions();
}

void WorkspaceStore::migrateLegacySampleText()
{
    m_launch->migrateLegacySampleText();
}

void WorkspaceStore::titleUntitledSamples()
{
    m_launch->titleUntitledSamples();
}

void WorkspaceStore::backfillSampleModes()
{
    m_launch->backfillSampleModes();
}

bool WorkspaceStore::needsVoiceLabOnboarding() const
{
    return m_launch->needsVoiceLabOnboarding();
}

void WorkspaceStore::purgeExpiredTrash(const std::function<bool(const QDateTime &)> &isExpired)
{
    m_trash->purgeExpiredTrash(isExpired);
}

qint64 WorkspaceStore::voiceRevision() const
{
    return m_voice->voiceRevision();
}

void WorkspaceStore::backfillSampleEvidence()
{
    m_voice->backfillSampleEvidence();
}

void WorkspaceStore::continueWhenClear(const PieceScope &scope, std::function<void(Project &, Prompt *)> work)
{
    m_backgroundLLM.waitUntilClear().then(this, [store = QPointer(this), scope, work = std::move(work)] {
        if (!store)
            return;
        if (const std::optional<PieceScope::Records> records = scope.resolve(store->modelContext()))
            work(*records->project, records->prompt);
    });
}

void WorkspaceStore::applicationWillResignActive()
{
    flushPendingEdit();
}

void WorkspaceStore::applicationWillTerminate()
{
    flushPendingEdit();
    if (m_modelContext.hasChanges())
        save(u"quit");
}

bool WorkspaceStore::takeQuitWarning()
{
    if (m_quitWarningGiven || !m_modelContext.lastSaveError() || !m_modelContext.hasChanges())
        return false;
    m_quitWarningGiven = true;
    return true;
}

} // namespace scrivet
