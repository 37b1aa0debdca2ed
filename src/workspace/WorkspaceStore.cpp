/*
 * Holds what the workspace currently shows (piece, prompt, location, toasts, pending requests) and
 * is the front through which screens change it. Observable setters go through assign, so observers
 * hear only of real changes. Moves of piece, prompt, location or phase first flush the registered
 * pending edit, while the old state still stands. A request meant for another screen is parked
 * here and taken once by the screen that opens. Work on launch, library, versions, trash and voice
 * is forwarded to helper objects the store owns, which are given a reference back to it.
 */
#include "workspace/WorkspaceStore.h"

#include "app/ConversationExport.h"
#include "app/FileManager.h"
#include "core/Text.h"
#include "core/WhenFinished.h"
#include "model/conversation/InterviewTurn.h"
#include "model/project/AssemblyBlock.h"
#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "store/Context.h"
#include "workspace/DraftPlaces.h"
#include "workspace/MentorContextStore.h"
#include "workspace/PhaseCoordinator.h"
#include "workspace/PieceModelWork.h"
#include "workspace/PromptStatus.h"
#include "workspace/UnsentMessages.h"
#include "workspace/WorkspaceLaunch.h"
#include "workspace/WorkspaceLibrary.h"
#include "workspace/WorkspaceRooms.h"
#include "workspace/WorkspaceSave.h"
#include "workspace/WorkspaceSaveFailures.h"
#include "workspace/WorkspaceTrash.h"
#include "workspace/WorkspaceVersions.h"
#include "workspace/WorkspaceVoice.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <utility>

namespace scrivet {

namespace {

// Stores `value` and tells the observers only when it differs from the
// stored one.
template <typename T, typename Notify>
void assign(T &field, T value, Notify notify)
{
    // Equality is the type's own: a service held by shared pointer counts as changed when it is
    // another object, and a toast with the same text emits no message change.
    if (field == value)
        return;
    // Written before the notification, so an observer that reads the store back sees the new
    // value.
    field = std::move(value);
    notify();
}

} // namespace

// The helpers get `*this` while the store is still under construction. Their constructors may keep
// the reference but must not use members that are initialized after them.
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
    , m_pieceWork(std::make_unique<PieceModelWork>())
    , m_versions(std::make_unique<WorkspaceVersions>(*this))
    , m_library(std::make_unique<WorkspaceLibrary>(*this))
    , m_draftPlaces(std::make_unique<DraftPlaces>())
    , m_unsentMessages(std::make_unique<UnsentMessages>(*this))
    , m_saveFailures(std::make_unique<WorkspaceSaveFailures>(modelContext, environment.continuousClock))
{
    // A version the writer keeps is read for the voice, from its stored records
    // (the piece or draft may be gone by the time the event arrives).
    connect(m_versions.get(), &WorkspaceVersions::draftKept, this,
            [this](const QUuid &projectID, const QUuid &draftID, const QDateTime &at) {
                Project *project = m_modelContext.object<Project>(projectID);
                Draft *draft = m_modelContext.object<Draft>(draftID);
                if (project && draft)
                    m_voice->listenToDraft(*project, *draft, at);
            });
    // Passed on signal to signal, so a screen can watch the store alone without knowing the
    // helper.
    connect(m_saveFailures.get(), &WorkspaceSaveFailures::failingChanged, this, &WorkspaceStore::saveFailingChanged);
    // The connections end with the store, so a notification after it is gone
    // reaches nobody.
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &WorkspaceStore::applicationWillTerminate);
    // The cast gives null in a process that runs a core application without a GUI. There is no
    // application state to follow there, while the quit connection above still holds.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // Inactive, hidden and suspended all count as leaving, so the pending edit is flushed
            // on each of them.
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
    // Runs before the piece changes, so the edit's callback still finds the old piece and prompt
    // active.
    flushPendingEdit();
    assign(m_activeProject, project, [this, project] {
        // A turn whose place in the mentor's window the application ended
        // before (a kill just after a long opener's write) is taken in as
        // the piece comes up again.
        if (project)
            m_mentorContextStore.takeInStoredTurnsAside(*project);
        emit activeProjectChanged();
    });
    // This runs even when the piece was already active: the prompt goes back to the first in
    // order, or to null for a piece without prompts or for no piece. Observers of
    // activeProjectChanged have run by now and saw the earlier prompt.
    const QList<Prompt *> prompts = project ? project->orderedPrompts() : QList<Prompt *>();
    setActivePrompt(prompts.isEmpty() ? nullptr : prompts.first());
}

void WorkspaceStore::setActivePrompt(Prompt *prompt)
{
    // Coming from setActiveProject, the registration is already used up, so this second flush does
    // nothing unless a new edit was registered in between.
    flushPendingEdit();
    assign(m_activePrompt, prompt, [this] { emit activePromptChanged(); });
}

void WorkspaceStore::setLocation(WorkspaceLocation location)
{
    // Must come before the room is recorded, since the callback may change the piece and the phase
    // that the next lines read.
    flushPendingEdit();
    // Whichever way the writer comes into a room (a click on the rail,
    // Ctrl+1, Continue, a phase change), the piece remembers it as the room
    // the Library's Continue goes back to.
    if (m_activeProject && recordRoomShown(*m_activeProject, location, currentPhase()))
        saveRoomMove(m_modelContext, u"room");
    // Announced last, when the piece already has its room. Setting the location it already has
    // emits nothing, yet the room is still brought up to date: in the workshop, a phase that went
    // from discovery to composition changes it from the concept room to the composition room.
    assign(m_location, location, [this] { emit locationChanged(); });
}

void WorkspaceStore::setVersionsReturnLocation(WorkspaceLocation location)
{
    assign(m_versionsReturnLocation, location, [this] { emit versionsReturnLocationChanged(); });
}

// Replaces an earlier registration without running it; nullopt withdraws it. A registration serves
// for one flush, so an editor has to register again after each.
void WorkspaceStore::setPendingEditFlush(std::optional<PendingEditFlush> registration)
{
    m_pendingEditFlush = std::move(registration);
}

void WorkspaceStore::flushPendingEdit()
{
    if (!m_pendingEditFlush)
        return;
    // Taken out and cleared before it runs. A flush that itself calls setLocation or
    // setActivePhase leads back here, finds nothing registered and returns, so it can't run twice
    // or recurse.
    const PendingEditFlush taken = std::move(*m_pendingEditFlush);
    // Needed besides the move, because an optional that was moved from still has a value.
    m_pendingEditFlush.reset();
    // A registration may come without a callback; it is then just used up.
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

void WorkspaceStore::copyConversationExport()
{
    if (!m_activeProject) {
        showExportToast(QStringLiteral("No active project to export."));
        return;
    }
    const QString document = conversationExportMarkdown(*m_activeProject, clock().now());
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(document);
    }
    showExportToast(QStringLiteral("Conversation copied to clipboard."));
}

void WorkspaceStore::exportConversationToFile(const ExportFileChooser &chooseFile)
{
    if (!m_activeProject) {
        showExportToast(QStringLiteral("No active project to export."));
        return;
    }
    // Built before the chooser opens, so the file holds the conversation as it stood when the
    // export was asked for.
    const QByteArray document = conversationExportMarkdown(*m_activeProject, clock().now()).toUtf8();
    const std::optional<QString> path = chooseFile(conversationExportFileName(*m_activeProject));
    // No path or an empty one means the writer cancelled, which ends without a toast.
    if (!path || path->isEmpty())
        return;
    // A failed write shows its description and returns, so the success message below is reached
    // only after the file is written. Only FileError is handled here; other exceptions pass to the
    // caller.
    try {
        FileManager(QString()).writeAtomically(document, *path);
    } catch (const FileError &error) {
        showExportToast(QStringLiteral("Couldn't write export: ") + error.description());
        return;
    }
    // Shows the name without its folder: a path ending in drafts/talk.md gives "Exported to
    // talk.md."
    showExportToast(QStringLiteral("Exported to ") + QFileInfo(*path).fileName() + u'.');
}

void WorkspaceStore::showDraftVersionToast(const QString &message)
{
    showToast(ToastKind::draftVersion, message);
}

void WorkspaceStore::showToast(ToastKind kind, const QString &message)
{
    const bool isExport = kind == ToastKind::exportToast;
    // Each kind counts its own toasts, so a new version toast doesn't keep an export toast from
    // being hidden on time.
    quint64 &shown = isExport ? m_exportToastShown : m_draftVersionToastShown;
    // Say toast 1 is up and toast 2 of the same kind follows before the first wait ends. The wait
    // for 1 compares 1 with the counter's 2 and leaves the toast; the wait for 2 matches and hides
    // it. Toast 2 thus gets its full duration.
    const quint64 number = ++shown;
    if (isExport) {
        // The message goes first, so the toast never becomes visible with the text of the one
        // before.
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
    // Emits nothing and does not release the hold it replaces; releasing goes through the gate, as
    // beginCritiqueHandoff does.
    m_critiqueHandoffHold = hold;
}

void WorkspaceStore::requestCompositionOpening(const CompositionOpening &opening)
{
    if (!m_activeProject)
        return;
    // Parked before the phase changes, so it is already in place when observers of the phase
    // react. It carries the ids of the piece and the prompt, or nullopt for no prompt, so that
    // only the matching screen acts on it.
    setPendingCompositionOpening(CompositionOpeningRequest{
        m_activeProject->id(), m_activePrompt ? std::optional(m_activePrompt->id()) : std::nullopt, opening});
    setActivePhase(Phase::composition);
}

void WorkspaceStore::requestReDraft()
{
    if (!m_activeProject)
        return;
    // The same order as in requestCompositionOpening: the request has to be there before the phase
    // moves.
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
    // Cleared before the ids are compared, so a request that doesn't match is dropped, not kept.
    // If it was parked for prompt A and is asked for with prompt B, the answer is nullopt, and a
    // later call with A gets nullopt too.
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
    // The prompts must agree as well: a request made without a prompt matches only a call with
    // nullopt. Either way the request is used up.
    return request.projectID == project.id() && request.promptID == promptID;
}

std::optional<RevisionArrival> WorkspaceStore::takePendingRevisionArrival(const Project &project)
{
    if (!m_pendingRevisionArrival)
        return std::nullopt;
    const RevisionArrival arrival = *m_pendingRevisionArrival;
    // An arrival is matched by piece alone, and one for another piece is discarded here too.
    setPendingRevisionArrival(std::nullopt);
    if (arrival.projectID != project.id())
        return std::nullopt;
    return arrival;
}

bool WorkspaceStore::takePendingBriefSheetRequest(const Project &project)
{
    // Unlike the other takes, a mismatch leaves the request waiting for its own piece. An empty
    // request differs from every id, so this test also covers having nothing pending.
    if (m_pendingBriefSheetProjectID != project.id())
        return false;
    setPendingBriefSheetProjectID(std::nullopt);
    return true;
}

void WorkspaceStore::beginCritiqueHandoff()
{
    // A hold left from an earlier hand-off is released first. Without this, starting a second
    // hand-off would lose the first hold's handle while the gate still counted it.
    m_backgroundLLM.release(m_critiqueHandoffHold);
    // Work passed to continueWhenClear waits on this same gate.
    m_critiqueHandoffHold = m_backgroundLLM.hold(QStringLiteral("critique handoff"));
}

void WorkspaceStore::openCritique()
{
    if (!m_activeProject)
        return;
    // Set here so that the one save below stores the room and the time together. setLocation then
    // normally finds the room already recorded and doesn't save again.
    m_activeProject->setLastVisitedRoom(ProjectRoom::critique);
    // Opening the critique counts as work on the piece and moves it up in the order
    // mostRecentProject reads; setLocation alone does not set this time.
    m_activeProject->updatedAt.set(clock().now());
    save(u"critique");
    setLocation(WorkspaceLocation::critique);
}

void WorkspaceStore::openCritiqueReading(const QUuid &readingID)
{
    if (!m_activeProject)
        return;
    // Stored before the critique opens, so the screen can take it while coming up. The piece's id
    // goes along to keep the reading from being used for another piece.
    m_pendingCritiqueReading = std::pair(m_activeProject->id(), readingID);
    openCritique();
}

std::optional<QUuid> WorkspaceStore::takePendingCritiqueReading(const Project &project)
{
    // The exchange empties the field whatever the outcome, so a reading asked for with the wrong
    // piece is gone afterwards.
    const std::optional<std::pair<QUuid, QUuid>> pending = std::exchange(m_pendingCritiqueReading, std::nullopt);
    if (!pending || pending->first != project.id())
        return std::nullopt;
    return pending->second;
}

void WorkspaceStore::openNewDraftDesk()
{
    setLocation(WorkspaceLocation::newDraft);
}

void WorkspaceStore::returnToWorkshop()
{
    // Brings up the newest piece that has content. If there is none, the workshop is still shown,
    // with no piece active.
    if (!m_activeProject)
        resumeMostRecentProject();
    setLocation(WorkspaceLocation::workshop);
}

void WorkspaceStore::renameProject(Project &project, const QString &title)
{
    const QString trimmed = text::trimmed(title);
    // A title of nothing but spaces keeps the old one and saves nothing, while "  Dawn " is stored
    // as "Dawn".
    if (trimmed.isEmpty())
        return;
    project.title.set(trimmed);
    project.updatedAt.set(clock().now());
    save(u"rename");
}

void WorkspaceStore::setActivePhase(Phase phase)
{
    // Without a piece nothing happens at all, and the coordinator keeps its phase too.
    if (!m_activeProject)
        return;
    flushPendingEdit();
    // The flush may have moved the writer elsewhere; the phase is set on the
    // piece that is active now.
    Project *project = m_activeProject;
    if (!project)
        return;
    // Both the prompt and the piece take the phase: currentPhase() reads the prompt first, and
    // syncSinglePromptPhase takes the piece's phase as the one to follow.
    if (m_activePrompt)
        m_activePrompt->setCurrentPhase(phase);
    project->setCurrentPhase(phase);
    project->updatedAt.set(clock().now());
    // Assembly and composition share a room, so a move between those two leaves the last room as
    // it is.
    project->setLastVisitedRoom(roomOf(phase));
    const std::optional<QUuid> promptID = m_activePrompt ? std::optional(m_activePrompt->id()) : std::nullopt;
    // Looks for the latest draft of the active prompt, or with nullopt when none is active. A
    // piece may have no draft yet, and then no visit is marked.
    if (Draft *latest = project->latestDraft(promptID))
        latest->markPhaseVisited(phase);
    // One save covers every change above, and it is put off if the context is in the middle of a
    // write.
    saveRoomMove(m_modelContext, u"phase");
    // The coordinator moves last, when the records that currentPhase() reads already hold the new
    // phase.
    m_phaseCoordinator.transition(phase, clock().now());
}

Project *WorkspaceStore::mostRecentProject() const
{
    const auto firstWithContent = [](const QList<Project *> &projects) -> Project * {
        for (Project *project : projects) {
            // Pieces in the trash or the archive are passed over, however recent they are.
            if (project->deletedAt() || project->archivedAt())
                continue;
            // One interview turn, paragraph, live draft or assembly block is enough. A piece with
            // only a title doesn't count.
            if (!project->interviewTurns.isEmpty() || !project->paragraphs.isEmpty() ||
                !project->liveDrafts().isEmpty() || !project->assemblyBlocks.isEmpty())
                return project;
        }
        return nullptr;
    };
    // The newest few pieces nearly always hold it: the rest are read only when not.
    constexpr qsizetype newestFew = 16;
    store::FetchRequest newestFirst;
    newestFirst.sortBy.push_back(store::descending(QStringLiteral("updatedAt")));
    newestFirst.limit = newestFew;
    const QList<Project *> newest = m_modelContext.fetch<Project>(newestFirst);
    // Fewer than 16 results mean the fetch already held every piece, so finding none is final. If
    // 16 came back and none fits, for example because all are archived, the search goes on without
    // the limit.
    if (Project *project = firstWithContent(newest); project || newest.size() < newestFew)
        return project;
    // The second fetch starts again from the newest piece, so it also covers the 16 already looked
    // at and the order stays the same.
    newestFirst.limit.reset();
    return firstWithContent(m_modelContext.fetch<Project>(newestFirst));
}

void WorkspaceStore::resumeMostRecentProject()
{
    Project *project = mostRecentProject();
    if (!project)
        return;
    // Also picks the first prompt, whose phase the next two steps work with.
    setActiveProject(project);
    // Has to come before the transition. If the piece is in composition and its only prompt still
    // says discovery, currentPhase() would return discovery; after the sync it returns
    // composition.
    syncSinglePromptPhase(*project);
    m_phaseCoordinator.transition(currentPhase(), clock().now());
}

void WorkspaceStore::syncSinglePromptPhase(Project &project)
{
    const QList<Prompt *> prompts = project.prompts();
    // With several prompts each keeps a phase of its own, and with none there is nothing to bring
    // in line.
    if (prompts.size() != 1)
        return;
    Prompt *prompt = prompts.first();
    const Phase piecePhase = project.currentPhase();
    // Returns without a save when the two agree, so resuming a piece doesn't write needlessly.
    if (prompt->currentPhase() == piecePhase)
        return;
    prompt->setCurrentPhase(piecePhase);
    save(u"phase");
}

Phase WorkspaceStore::currentPhase() const
{
    // The active prompt's phase wins over the piece's, because prompts of one piece can be in
    // different phases. The coordinator's phase is used only when neither is active.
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
    // The caller decides what has expired by passing a test on a date; isPastTrashWindow becomes
    // such a test once a current time is bound to it.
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

Draft *WorkspaceStore::saveAsVersion(Project &project, const QString &text, const std::optional<QUuid> &promptID)
{
    return m_versions->saveAsVersion(project, text, promptID);
}

Draft *WorkspaceStore::startNewVersion(Project &project, const QString &text, const std::optional<QUuid> &promptID)
{
    return m_versions->startNewVersion(project, text, promptID);
}

std::pair<Draft *, Draft *> WorkspaceStore::applyCritiqueEdits(Project &project, const QString &before,
                                                               const QString &after,
                                                               const std::optional<QUuid> &promptID)
{
    return m_versions->applyCritiqueEdits(project, before, after, promptID);
}

Draft *WorkspaceStore::restoreVersionAsNew(Draft &version, Project &project)
{
    return m_versions->restoreVersionAsNew(version, project);
}

void WorkspaceStore::openVersions()
{
    m_versions->openVersions();
}

void WorkspaceStore::summarizeNewVersion(Draft &version, const std::optional<QString> &parentText,
                                         std::optional<MintTrigger> trigger)
{
    m_versions->summarizeNewVersion(version, parentText, trigger);
}

void WorkspaceStore::replaceDraftParagraphs(Project &project, const QString &text, const std::optional<QUuid> &promptID)
{
    m_versions->replaceDraftParagraphs(project, text, promptID);
}

Draft &WorkspaceStore::mintDraftVersion(Project &project, const QString &text, const std::optional<QUuid> &promptID,
                                        std::optional<MintTrigger> trigger, const Draft *reference)
{
    // Returns a reference, so there is always a draft to use; the pointers from saveAsVersion and
    // startNewVersion make no such promise.
    return m_versions->mintDraftVersion(project, text, promptID, trigger, reference);
}

Project &WorkspaceStore::startProject(const QString &seedText, std::optional<FormClassifier> form,
                                      const std::optional<QString> &promptAnchor, Phase initialPhase)
{
    return m_library->startProject(seedText, form, promptAnchor, initialPhase);
}

QString WorkspaceStore::newProjectTitle(const QString &seedText, std::optional<FormClassifier> form)
{
    // A static function of the helper, so the title comes from the arguments without reading any
    // state of m_library.
    return WorkspaceLibrary::newProjectTitle(seedText, form);
}

Prompt *WorkspaceStore::addPrompt(const QString &text)
{
    return m_library->addPrompt(text);
}

Tag *WorkspaceStore::createTag(const QString &name, TagColor color)
{
    return m_library->createTag(name, color);
}

Tag *WorkspaceStore::tagNamed(const QString &name) const
{
    return m_library->tagNamed(name);
}

void WorkspaceStore::assignTag(Tag &tag, Project &project)
{
    m_library->assignTag(tag, project);
}

void WorkspaceStore::removeTag(Tag &tag, Project &project)
{
    m_library->removeTag(tag, project);
}

void WorkspaceStore::openLibrary()
{
    m_library->openLibrary();
}

void WorkspaceStore::openArchive()
{
    m_library->openArchive();
}

void WorkspaceStore::openProject(Project &project)
{
    m_library->openProject(project);
}

void WorkspaceStore::resumeProject(Project &project)
{
    m_library->resumeProject(project);
}

void WorkspaceStore::archiveProject(Project &project)
{
    m_library->archiveProject(project);
}

void WorkspaceStore::unarchiveProject(Project &project)
{
    m_library->unarchiveProject(project);
}

void WorkspaceStore::moveProjectToTrash(Project &project)
{
    m_library->moveProjectToTrash(project);
}

void WorkspaceStore::openVersionsFromLibrary(Project &project, Prompt *prompt)
{
    m_library->openVersionsFromLibrary(project, prompt);
}

bool WorkspaceStore::hasLiveProject() const
{
    return m_trash->hasLiveProject();
}

void WorkspaceStore::clearProjectDate(Project &project, ProjectDate date)
{
    m_trash->clearProjectDate(project, date);
}

void WorkspaceStore::restoreProject(Project &project)
{
    m_trash->restoreProject(project);
}

bool WorkspaceStore::canRestoreDraft(const Draft &draft) const
{
    // Static as well: the answer is worked out from the draft passed in, not from state kept by
    // m_trash.
    return WorkspaceTrash::canRestoreDraft(draft);
}

void WorkspaceStore::restoreDraft(Draft &draft)
{
    m_trash->restoreDraft(draft);
}

void WorkspaceStore::deleteDraftPermanently(Draft &draft)
{
    m_trash->deleteDraftPermanently(draft);
}

void WorkspaceStore::deleteProjectPermanently(Project &project)
{
    m_trash->deleteProjectPermanently(project);
}

void WorkspaceStore::emptyTrash()
{
    m_trash->emptyTrash();
}

void WorkspaceStore::openTrash()
{
    m_trash->openTrash();
}

bool WorkspaceStore::isPastTrashWindow(const QDateTime &deletedAt, const QDateTime &now)
{
    // Both times are passed in, so the same pair can be checked without a clock from the store.
    return WorkspaceTrash::isPastTrashWindow(deletedAt, now);
}

WorkspaceStore::PromptStatus WorkspaceStore::promptStatus(const Prompt &prompt) const
{
    return promptStatusOf(prompt);
}

bool WorkspaceStore::isVoicePopulated() const
{
    return m_voice->isVoicePopulated();
}

std::optional<QString> WorkspaceStore::voiceBriefText(std::optional<Mode> mode) const
{
    return m_voice->voiceBriefText(mode);
}

QFuture<void> WorkspaceStore::listenToDraft(const Project &project, const Draft &draft, const QDateTime &time)
{
    // The future lets the caller wait for the pass to end. The draftKept handler in the
    // constructor starts the same pass and doesn't wait for it.
    return m_voice->listenToDraft(project, draft, time);
}

QFuture<void> WorkspaceStore::runListeningPass(const QString &text, std::optional<Mode> mode,
                                               const VoiceDetectors::Measurements &measurements,
                                               const ListenedSource &source, const QDateTime &now)
{
    return m_voice->listenForActiveGap(text, mode, measurements, source, now);
}

void WorkspaceStore::recordSittingParagraph(const QString &sourceID, const QString &rewrite)
{
    m_voice->storeSittingRewrite(sourceID, rewrite);
}

void WorkspaceStore::setReserveQueue(const QStringList &pairIDs)
{
    m_voice->storeReserveQueue(pairIDs);
}

void WorkspaceStore::openVoiceLabOnboarding()
{
    // Going through setLocation flushes the pending edit. This location has no room, so the piece
    // keeps its last one for Continue.
    setLocation(WorkspaceLocation::voiceLabOnboarding);
}

void WorkspaceStore::continueWhenClear(const PieceScope &scope, std::function<void(Project &, Prompt *)> work)
{
    // The piece is looked up only once the gate clears, since records may change or go away during
    // the wait. If the scope no longer resolves, the work is dropped without notice. The work must
    // allow for a null prompt, while the piece is passed as a reference.
    whenFinished(this, m_backgroundLLM.waitUntilClear(), [store = QPointer(this), scope, work = std::move(work)] {
        // The guard is null once the store is destroyed, and the context is reached through the
        // store, so this check must come first.
        if (!store)
            return;
        if (const std::optional<PieceScope::Records> records = scope.resolve(store->modelContext()))
            work(*records->project, records->prompt);
    });
}

void WorkspaceStore::applicationWillResignActive()
{
    // Nothing is saved here directly; what happens to the edit is up to the registered callback.
    flushPendingEdit();
}

void WorkspaceStore::applicationWillTerminate()
{
    // First of the closing steps, because the callback can still change records and the active
    // piece, which the steps below read and save.
    flushPendingEdit();
    // A turn the mentor's window has still to take in on a worker (a long
    // opener's) goes into it with the last save.
    if (m_activeProject)
        m_mentorContextStore.takeInStoredTurns(*m_activeProject);
    // Skipped when nothing is pending. A failure is logged by saveWorkspace and does not stop the
    // step below.
    if (m_modelContext.hasChanges())
        save(u"quit");
    // Stands outside the condition, so it runs whether or not the context had something to save.
    m_unsentMessages->writeOwed();
}

bool WorkspaceStore::saveFailing() const
{
    return m_saveFailures->failing();
}

QString WorkspaceStore::saveFailureText() const
{
    return m_saveFailures->failureText();
}

bool WorkspaceStore::takeQuitWarning()
{
    // Asking uses the warning up: later calls return false even while saves still fail. Call it
    // only where the warning will really be shown.
    return m_saveFailures->takeQuitWarning();
}

} // namespace scrivet
