/*
 * Keeps the Assembly room's picture of the open project and prompt in step with the store, and
 * runs its two model jobs: building a scaffold and answering a chat message. `load` shows what is
 * stored and starts a build only when there are no blocks and no build is running. Both jobs are
 * followed by the workspace's piece work under a name per prompt, so their results are stored even
 * after this object is gone. A later view learns of the end through `pieceWorkEnded`.
 * `setWorkspace` has to come before `load`, since the active project is read from the workspace.
 */
#include "assembly/core/AssemblyViewModel.h"

#include "core/RawEnum.h"
#include "core/Text.h"
#include "llm/LLMError.h"
#include "model/conversation/InterviewTurn.h"
#include "model/discovery/DiscoveryHarvestRecord.h"
#include "model/discovery/WorkingNote.h"
#include "model/project/AssemblyBlock.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "model/project/PromptScoped.h"
#include "store/Context.h"
#include "workspace/MentorContextStore.h"
#include "workspace/MentorPresenceController.h"
#include "workspace/PieceModelWork.h"
#include "workspace/PieceStream.h"
#include "workspace/UnsentMessages.h"
#include "workspace/WorkspaceStore.h"

#include <QFutureWatcher>
#include <QLoggingCategory>
#include <algorithm>

namespace scrivet {

Q_LOGGING_CATEGORY(lcAssembly, "scrivet.assembly")

namespace {

// The records of the prompt (and those of no prompt); all of them without a
// prompt.
template <PromptScoped T>
QList<T *> ofPrompt(const QList<T *> &records, const std::optional<QUuid> &promptID)
{
    return promptID ? recordsOfPrompt(records, *promptID) : records;
}

template <typename T>
void sortByOrderIndex(QList<T *> &records)
{
    // Stable, so that records sharing an order index keep the order they came in.
    std::stable_sort(records.begin(), records.end(),
                     [](const T *a, const T *b) { return a->orderIndex() < b->orderIndex(); });
}

// Rethrows the failure to pick a sentence by its type. The `LLMError` handler stands first so that
// its own wording wins over the general one. The pointer must not be null; the caller passes the
// exception it is just handling.
QString failureSentence(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const LLMError &error) {
        return userMessageForLLMError(error);
    } catch (const std::exception &error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("Something went wrong. Try again.");
    }
}

// The texts written into the places to write, in order; a place holding
// only spaces counts as written.
QStringList writtenTexts(const QList<AssemblyBlock *> &blocks)
{
    QStringList texts;
    for (const AssemblyBlock *block : blocks) {
        if (block->kind() == AssemblyBlockKind::writeHere && !block->content().isEmpty())
            texts.append(block->content());
    }
    return texts;
}

// The name of a prompt's scaffold build in the workspace's piece work.
QString scaffoldWork(const std::optional<QUuid> &promptID)
{
    return pieceWorkKind(u"assembly.scaffold", promptID);
}

// The name of a prompt's mentor reply in the workspace's piece work.
QString replyWork(const std::optional<QUuid> &promptID)
{
    return pieceWorkKind(u"assembly.reply", promptID);
}

// Without a prompt id the records belong to the project as a whole, which counts as present. It is
// asked before a result is stored, because the prompt may have been deleted while the model was
// working.
bool hasPrompt(const Project &project, const std::optional<QUuid> &promptID)
{
    if (!promptID)
        return true;
    const QList<Prompt *> prompts = project.prompts();
    return std::any_of(prompts.begin(), prompts.end(), [&](const Prompt *p) { return p->id() == *promptID; });
}

} // namespace

AssemblyViewModel::AssemblyViewModel(AssemblyBuilding &assemblyBuilder, store::Context &modelContext, QObject *parent)
    : QObject(parent)
    , m_assemblyBuilder(assemblyBuilder)
    , m_modelContext(modelContext)
{
}

// ---- Fields -----------------------------------------------------------------

void AssemblyViewModel::setShowConceptBrief(bool shown)
{
    // Returning early keeps `changed` for real changes, as in the setters below, so a view that
    // writes a value back while handling the signal does not start a loop.
    if (m_showConceptBrief == shown)
        return;
    m_showConceptBrief = shown;
    emit changed(Field::showConceptBrief);
}

void AssemblyViewModel::setShowReshuffleConfirmation(bool shown)
{
    if (m_showReshuffleConfirmation == shown)
        return;
    m_showReshuffleConfirmation = shown;
    emit changed(Field::showReshuffleConfirmation);
}

void AssemblyViewModel::setBlocks(QList<AssemblyBlock *> blocks)
{
    // Compares the pointers, not what the blocks hold: a new text in the same record announces
    // nothing.
    if (m_blocks == blocks)
        return;
    m_blocks = std::move(blocks);
    emit changed(Field::blocks);
}

void AssemblyViewModel::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = std::move(phase);
    emit changed(Field::phase);
}

void AssemblyViewModel::setBuilding(bool building)
{
    if (m_building == building)
        return;
    m_building = building;
    emit changed(Field::building);
}

void AssemblyViewModel::setSaveProblem(std::optional<QString> problem)
{
    if (m_saveProblem == problem)
        return;
    m_saveProblem = std::move(problem);
    emit changed(Field::saveProblem);
}

void AssemblyViewModel::save()
{
    // With nothing pending, an earlier save problem is left as it stands.
    if (!m_modelContext.hasChanges())
        return;
    if (m_modelContext.save()) {
        setSaveProblem(std::nullopt);
        return;
    }
    // The changes stay pending in the context; the next save takes them.
    const std::optional<store::StoreError> error = m_modelContext.lastSaveError();
    qCWarning(lcAssembly).noquote()
        << QStringLiteral("scaffold not saved: %1").arg(error ? error->detail() : QString());
    setSaveProblem(error ? error->description() : QStringLiteral("Scrivet couldn't save your scaffold."));
}

Project *AssemblyViewModel::activeProject() const
{
    return m_workspace ? m_workspace->activeProject() : nullptr;
}

std::optional<QUuid> AssemblyViewModel::activePromptID() const
{
    if (!m_workspace || !m_workspace->activePrompt())
        return std::nullopt;
    return m_workspace->activePrompt()->id();
}

// Compares by id. Two absent prompt ids are equal, so a project shown without a prompt matches
// work that was started without one.
bool AssemblyViewModel::showsPrompt(const QUuid &projectID, const std::optional<QUuid> &promptID) const
{
    const Project *project = activeProject();
    return project && project->id() == projectID && activePromptID() == promptID;
}

// ---- Loading and building ---------------------------------------------------

void AssemblyViewModel::load()
{
    Project *project = activeProject();
    if (!project) {
        setPhase(Phase::failed(noProjectMessage));
        return;
    }
    // Comes first because the choices below depend on `m_blocks` being those of the open prompt.
    loadFromProject(*project);
    // Work started by an earlier visit still runs: it lands by itself.
    PieceModelWork &work = m_workspace->pieceWork();
    // The reply was started by another view, so there is no task here. Showing it as streaming
    // makes `canSend` refuse a second message until `pieceWorkEnded` clears it.
    if (!m_conversationTask && work.isRunning(project->id(), replyWork(activePromptID())))
        setConversationStreaming(true);
    // Returns before the check for blocks, so that a prompt whose first scaffold is still being
    // built does not get a second build.
    if (!m_building && work.isRunning(project->id(), scaffoldWork(activePromptID()))) {
        setBuilding(true);
        setPhase(Phase::building());
        return;
    }
    if (m_blocks.isEmpty())
        buildScaffold({});
    else if (!m_building)
        setPhase(Phase::ready());
}

void AssemblyViewModel::setWorkspace(WorkspaceStore *workspace)
{
    // The old connection goes first, so that the end of work in the previous workspace no longer
    // reaches this object. On the first call the handle is empty and this does nothing.
    disconnect(m_pieceWorkEnded);
    m_workspace = workspace;
    if (m_workspace)
        m_pieceWorkEnded =
            connect(&m_workspace->pieceWork(), &PieceModelWork::workEnded, this, &AssemblyViewModel::pieceWorkEnded);
}

// Picks up the end of work that this view shows but did not start; its own jobs are finished by
// their own callbacks. The prompt is matched through `kind`, which carries its id, as
// `showsPrompt` is given the active prompt here and so tests only the project.
void AssemblyViewModel::pieceWorkEnded(const QUuid &projectID, const QString &kind)
{
    const std::optional<QUuid> promptID = activePromptID();
    if (!showsPrompt(projectID, promptID))
        return;
    PieceModelWork &work = m_workspace->pieceWork();
    // An invalid `m_buildTask` while `m_building` is set means that the build came from an earlier
    // visit.
    if (kind == scaffoldWork(promptID) && m_building && !m_buildTask.isValid()) {
        setBuilding(false);
        loadFromProject(*activeProject());
        // Takes the sentence left by a callback that had no view to show it. The phase is set
        // after the blocks are loaded, so a listener that hears of `ready` finds the new scaffold.
        const std::optional<QString> failure = work.takeNotice(projectID, kind);
        setPhase(failure ? Phase::failed(*failure) : Phase::ready());
    } else if (kind == replyWork(promptID) && m_conversationStreaming && !m_conversationTask) {
        loadFromProject(*activeProject());
        if (const std::optional<QString> failure = work.takeNotice(projectID, kind))
            setConversationError(failure);
        setConversationStreaming(false);
    }
}

void AssemblyViewModel::loadFromProject(Project &project)
{
    const std::optional<QUuid> promptID = activePromptID();
    QList<AssemblyBlock *> blocks = ofPrompt(project.assemblyBlocks(), promptID);
    sortByOrderIndex(blocks);
    QList<InterviewTurn *> turns = ofPrompt(project.interviewTurns(), promptID);
    sortByOrderIndex(turns);
    // Notes are taken from the whole project, not only from the open prompt, and shown oldest
    // first.
    QList<WorkingNote *> notes;
    for (WorkingNote *note : project.workingNotes()) {
        if (note->pinned())
            notes.append(note);
    }
    std::stable_sort(notes.begin(), notes.end(),
                     [](const WorkingNote *a, const WorkingNote *b) { return a->createdAt() < b->createdAt(); });
    setBlocks(std::move(blocks));
    if (m_discoveryTurns != turns) {
        m_discoveryTurns = std::move(turns);
        emit changed(Field::discoveryTurns);
    }
    if (m_pinnedNotes != notes) {
        m_pinnedNotes = std::move(notes);
        emit changed(Field::pinnedNotes);
    }
    // The chat box holds what was typed for this piece and prompt and not sent.
    if (m_workspace)
        setPendingWriterMessage(
            m_workspace->unsentMessages().text(UnsentMessages::Field::assemblyMessage, project.id(), promptID));
}

// Notes and turns come from the fields, not from `project`, so `loadFromProject` must have run for
// the open prompt. Harvests and sibling material are read afresh.
AssemblyBuilding::Request AssemblyViewModel::buildRequest(const Project &project) const
{
    AssemblyBuilding::Request request;
    request.writerProfile = project.seedText();
    request.writingType = project.writingType();
    for (const WorkingNote *note : m_pinnedNotes)
        request.pinnedNotes.push_back({note->id(), note->text(), note->dimension()});
    // A turn whose stored speaker cannot be read counts as the writer's.
    for (const InterviewTurn *turn : m_discoveryTurns)
        request.priorTurns.push_back({turn->id(), turn->speaker().value_or(InterviewSpeaker::writer), turn->text()});
    const std::optional<QUuid> promptID = activePromptID();
    QList<DiscoveryHarvestRecord *> harvests = ofPrompt(project.discoveryHarvests(), promptID);
    // Newest first, so that the first record is the latest harvest; without one the request's
    // harvest stays unset.
    std::stable_sort(harvests.begin(), harvests.end(),
                     [](const DiscoveryHarvestRecord *a, const DiscoveryHarvestRecord *b) {
                         return a->createdAt() > b->createdAt();
                     });
    if (!harvests.isEmpty())
        request.harvest = harvests.first()->harvest();
    request.siblingMaterial = SiblingPromptMaterial::collect(project, promptID);
    return request;
}

// `keptTexts` is only a fallback: `landBuild` prefers the texts it finds in the stored scaffold
// when the answer arrives. A call during a build, or without a project, does nothing.
void AssemblyViewModel::buildScaffold(const QStringList &keptTexts)
{
    if (m_building)
        return;
    Project *project = activeProject();
    if (!project)
        return;
    setPhase(Phase::building());
    const QUuid projectID = project->id();
    const std::optional<QUuid> promptID = activePromptID();
    using Blocks = std::vector<AssemblyBuilding::GeneratedBlock>;
    m_buildTask = m_assemblyBuilder.buildScaffold(buildRequest(*project));
    // Set after `m_buildTask`, since `pieceWorkEnded` takes building without a valid task for
    // somebody else's build.
    setBuilding(true);
    // The scaffold belongs to the piece and prompt it was built for: it is
    // stored there whatever the window shows when it comes.
    QPointer<AssemblyViewModel> self(this);
    // The callback reaches the store through the workspace rather than through this object, which
    // may be gone by then. The pointer is a plain one, so the workspace has to live until the work
    // ends.
    WorkspaceStore *workspace = m_workspace;
    const QString kind = scaffoldWork(promptID);
    workspace->pieceWork().follow<Blocks>(
        projectID, kind, m_buildTask, [self, workspace, kind, projectID, promptID, keptTexts](QFuture<Blocks> future) {
            std::optional<QString> failure;
            Blocks generated;
            try {
                // Rethrows an exception held by the future. A cancelled future may have no result
                // to read, so the count is tested before `result()` and turned into the matching
                // error.
                future.waitForFinished();
                if (future.resultCount() == 0)
                    throw LLMError::cancelled();
                generated = future.result();
                // An answer without a usable block counts as a failure, so `landBuild` is not
                // reached and the scaffold already stored stays.
                if (generated.empty())
                    failure = emptyScaffoldMessage;
            } catch (...) {
                failure = failureSentence(std::current_exception());
            }
            if (!failure) {
                landBuild(workspace->modelContext(), workspace->clock(), projectID, promptID, keptTexts,
                          std::move(generated));
                if (self)
                    self->save();
                else if (!workspace->modelContext().save())
                    qCWarning(lcAssembly) << "Saving the scaffold failed; it stays pending.";
            }
            // With no view left, the failure is kept under the same project and kind for a later
            // one to take.
            if (!self) {
                if (failure)
                    workspace->pieceWork().leaveNotice(projectID, kind, *failure);
                return;
            }
            // Cleared before `setBuilding(false)` sends its signal, so that a build started by a
            // listener does not have its new task wiped out.
            self->m_buildTask = {};
            self->setBuilding(false);
            // A build for a prompt no longer open leaves the open one as it is.
            Project *active = self->activeProject();
            if (!active) {
                self->setPhase(Phase::failed(noProjectMessage));
                return;
            }
            self->loadFromProject(*active);
            self->setPhase(failure && self->showsPrompt(projectID, promptID) ? Phase::failed(*failure)
                                                                             : Phase::ready());
        });
}

// Replaces a prompt's scaffold in the store. It works from its arguments alone, because it also
// runs when no view is left, and it leaves saving to the caller.
void AssemblyViewModel::landBuild(store::Context &context, const Clock &clock, const QUuid &projectID,
                                  const std::optional<QUuid> &promptID, const QStringList &keptTexts,
                                  std::vector<AssemblyBuilding::GeneratedBlock> generated)
{
    // Looked up again by id, because the project may have been deleted while the build ran; the
    // result is then dropped.
    Project *project = context.object<Project>(projectID);
    if (!project || !hasPrompt(*project, promptID))
        return;
    QList<AssemblyBlock *> old = ofPrompt(project->assemblyBlocks(), promptID);
    sortByOrderIndex(old);
    // The scaffold being replaced is read now, so words written into it
    // while the build ran are kept too.
    const QStringList kept = old.isEmpty() ? keptTexts : writtenTexts(old);
    // Safe to do only now that the written texts have been copied into `kept`, since the records
    // holding them go away here.
    for (AssemblyBlock *block : std::as_const(old))
        context.remove(block);
    // Kept texts go into the new places by order, not by section. With texts A, B, C and generated
    // blocks prompt, writeHere, fragment, writeHere, A lands at index 1, B at 3, and C gets a
    // place of its own at index 4.
    qsizetype keptAt = 0;
    qint64 orderIndex = 0;
    auto insert = [&](AssemblyBlock::Content content) {
        // The context takes ownership and hands back a plain pointer, which is used to tie the
        // record to its project. The index rises with each insertion, so the new scaffold is
        // numbered from 0 without gaps.
        auto *record =
            context.insert(std::make_unique<AssemblyBlock>(std::move(content), orderIndex++, promptID, clock));
        record->project.set(project);
    };
    for (auto &block : generated) {
        QString content = block.content;
        // The writer's text takes precedence over whatever the model put into the place.
        if (block.kind == AssemblyBlockKind::writeHere && keptAt < kept.size())
            content = kept.at(keptAt++);
        insert({block.kind, content, block.headerLabel, block.placeholderHint, block.sourceLabel, block.sourceTurnID});
    }
    // Texts beyond the new places to write become places of their own.
    for (; keptAt < kept.size(); ++keptAt)
        insert({AssemblyBlockKind::writeHere, kept.at(keptAt), std::nullopt, std::nullopt, std::nullopt, std::nullopt});
}

// Only opens the question; nothing is replaced until `reshuffle` is called.
void AssemblyViewModel::requestReshuffle()
{
    if (!m_building)
        setShowReshuffleConfirmation(true);
}

// Builds again while carrying over what the writer has written. The present blocks stay in the
// store until a usable answer lands, so a failed build costs nothing.
void AssemblyViewModel::reshuffle()
{
    if (m_building || !activeProject())
        return;
    setShowReshuffleConfirmation(false);
    buildScaffold(writtenTexts(m_blocks));
}

// With blocks on hand it goes through `reshuffle`, so that written texts are handed on; with none
// there is nothing to keep.
void AssemblyViewModel::tryAgain()
{
    if (m_blocks.isEmpty())
        buildScaffold({});
    else
        reshuffle();
}

// ---- The conversation about the scaffold ------------------------------------

void AssemblyViewModel::setPresenceController(MentorPresenceController *presence)
{
    m_presence = presence;
}

// Also called by `loadFromProject` with the stored text, which is then written back under the same
// project and prompt. It files the text under whatever is active, so the active prompt must
// already be the one the text belongs to.
void AssemblyViewModel::setPendingWriterMessage(const QString &message)
{
    if (m_pendingWriterMessage == message)
        return;
    m_pendingWriterMessage = message;
    // Kept outside the room, so that leaving and coming back finds it and
    // another prompt never takes it.
    if (Project *project = activeProject(); project && m_workspace)
        m_workspace->unsentMessages().setText(UnsentMessages::Field::assemblyMessage, project->id(), activePromptID(),
                                              message);
    emit changed(Field::pendingWriterMessage);
}

void AssemblyViewModel::setConversationStreaming(bool streaming)
{
    if (m_conversationStreaming == streaming)
        return;
    m_conversationStreaming = streaming;
    emit changed(Field::conversationStreaming);
}

void AssemblyViewModel::setConversationError(std::optional<QString> error)
{
    if (m_conversationError == error)
        return;
    m_conversationError = std::move(error);
    emit changed(Field::conversationError);
}

// Allows one reply at a time, and treats a message of white space alone as empty.
bool AssemblyViewModel::canSend() const
{
    return !m_conversationStreaming && !m_pendingWriterMessage.trimmed().isEmpty() && m_conversationService;
}

// Stores the writer's message first and asks for the reply afterwards, so the message is kept
// whatever becomes of the call.
void AssemblyViewModel::sendMessage()
{
    if (!canSend())
        return;
    Project *project = activeProject();
    if (!project)
        return;
    // Copied before the chat box is emptied below.
    const QString message = m_pendingWriterMessage.trimmed();
    const std::optional<QUuid> promptID = activePromptID();
    SystemClock systemClock;
    const Clock &clock = m_workspace ? m_workspace->clock() : systemClock;
    // The order index is worked out before the turn is tied to the project, so the turn does not
    // count itself.
    auto *turn = m_modelContext.insert(std::make_unique<InterviewTurn>(
        InterviewSpeaker::writer, message, InterviewTurn::nextOrderIndex(*project), promptID, clock));
    turn->project.set(project);
    save();
    // Appended here so that the message shows at once and is also part of `priorTurns` below,
    // which must include the message being sent.
    m_discoveryTurns.append(turn);
    emit changed(Field::discoveryTurns);
    // Clears the stored draft along with the box; otherwise coming back to the prompt would bring
    // the sent message up again.
    setPendingWriterMessage(QString());
    if (m_mentorStore)
        m_mentorStore->appendTurn(*project, MentorTurn{InterviewSpeaker::writer, message, turn->createdAt()});
    setConversationStreaming(true);
    setConversationError(std::nullopt);
    if (m_presence)
        m_presence->setMode(MentorPresenceMode::thinking);

    AssemblyConversing::Request request;
    request.writerProfile = project->seedText();
    request.writingType = project->writingType();
    for (const InterviewTurn *shown : std::as_const(m_discoveryTurns))
        request.priorTurns.push_back({shown->id(), shown->speaker().value_or(InterviewSpeaker::writer), shown->text()});
    // Contents are passed whole; shortening them is left to the service.
    for (const AssemblyBlock *block : std::as_const(m_blocks))
        request.scaffoldBlocks.push_back({block->kind(), block->headerLabel(), block->content()});

    // The reply belongs to the piece and prompt the message was sent from:
    // it is stored there whatever the window shows when it comes.
    auto run = std::make_shared<ReplyRun>();
    // The two callbacks below share this record: the first collects the reply into it and the
    // second stores it. It holds ids rather than records, which may be deleted in the meantime.
    run->projectID = project->id();
    run->promptID = promptID;
    // Set before the stream is followed, since the end callback compares it with `run` to tell
    // whether the reply is still this view's own.
    m_conversationTask = run;
    QPointer<AssemblyViewModel> self(this);
    WorkspaceStore *workspace = m_workspace;
    MentorContextStore *mentor = m_mentorStore;
    // A shared copy, captured by the end callback, keeps the service alive for the whole stream
    // even if this object goes away.
    const std::shared_ptr<AssemblyConversing> service = m_conversationService;
    const QString kind = replyWork(promptID);
    followPieceStream(
        workspace->pieceWork(), run->projectID, kind, service->streamReply(request),
        [run](std::vector<AssemblyReplyPartial> partials) {
            // Raw text and the completed event are passed over; only the whole reply is kept, to
            // be stored once the stream has ended without error.
            for (AssemblyReplyPartial &partial : partials) {
                if (auto *reply = std::get_if<AssemblyReplyPartial::Reply>(&partial.value))
                    run->reply = reply->text;
            }
        },
        [self, run, service, workspace, mentor, kind](std::optional<LLMError> error) {
            // False when the view is gone or follows another run; the reply is stored all the
            // same, but no field is touched.
            const bool own = self && self->m_conversationTask == run;
            std::optional<QString> failure;
            InterviewTurn *stored = nullptr;
            if (error) {
                // Whatever reply came before the failure is dropped.
                failure = userMessageForLLMError(*error);
            } else if (run->reply && !run->reply->isEmpty()) {
                // The workspace's context is used because `self` may be null here.
                store::Context &context = workspace->modelContext();
                Project *project = context.object<Project>(run->projectID);
                // A reply for a project or prompt deleted meanwhile is dropped without an error.
                if (project && hasPrompt(*project, run->promptID)) {
                    stored = context.insert(std::make_unique<InterviewTurn>(InterviewSpeaker::mentor, *run->reply,
                                                                            InterviewTurn::nextOrderIndex(*project),
                                                                            run->promptID, workspace->clock()));
                    stored->project.set(project);
                    // Saving through the view also updates its save problem; without the view a
                    // failure can only be logged, and the turn stays pending in the context.
                    if (own)
                        self->save();
                    else if (!context.save())
                        qCWarning(lcAssembly) << "Saving the mentor's reply failed; it stays pending.";
                    if (mentor)
                        mentor->appendTurn(*project,
                                           MentorTurn{InterviewSpeaker::mentor, *run->reply, stored->createdAt()});
                }
            }
            if (!own) {
                if (failure)
                    workspace->pieceWork().leaveNotice(run->projectID, kind, *failure);
                return;
            }
            self->m_conversationTask.reset();
            if (failure)
                self->setConversationError(failure);
            // If another prompt is open by now, the turn stays out of its list; it is in the store
            // and appears when its own prompt is loaded.
            if (stored && self->showsPrompt(run->projectID, run->promptID)) {
                self->m_discoveryTurns.append(stored);
                emit self->changed(Field::discoveryTurns);
            }
            // Comes after the turn is appended, so a listener that hears the streaming end already
            // finds the reply in the list.
            self->setConversationStreaming(false);
            if (self->m_presence)
                self->m_presence->setMode(MentorPresenceMode::listening);
        });
}

// ---- Block edits and figures ------------------------------------------------

void AssemblyViewModel::writeIntoPlace(AssemblyBlock *block, const QString &text)
{
    // A view may still hold a block that a build has replaced; text for a deleted record is
    // ignored. The list of blocks itself does not change, so `blocks` is not announced.
    if (!block || block->isDeleted())
        return;
    block->content.set(text);
    save();
}

void AssemblyViewModel::deleteBlock(AssemblyBlock *block)
{
    Project *project = activeProject();
    if (!project || !block)
        return;
    // Removed before the remaining blocks are read, so that it takes no number. Deleting index 1
    // of 0, 1, 2, 3 leaves 0, 2, 3, which become 0, 1, 2.
    m_modelContext.remove(block);
    QList<AssemblyBlock *> remaining = ofPrompt(project->assemblyBlocks(), activePromptID());
    sortByOrderIndex(remaining);
    qint64 index = 0;
    for (AssemblyBlock *kept : std::as_const(remaining))
        kept->orderIndex.set(index++);
    save();
    // Until this reload `m_blocks` still holds the pointer to the removed block.
    loadFromProject(*project);
}

// Counted afresh from `m_blocks` at each call, so there is no stored figure to keep up to date.
AssemblyViewModel::BlockCounts AssemblyViewModel::blockCounts() const
{
    BlockCounts counts;
    for (const AssemblyBlock *block : m_blocks) {
        switch (block->kind()) {
        case AssemblyBlockKind::prompt: ++counts.prompts; break;
        case AssemblyBlockKind::fragment: ++counts.fragments; break;
        case AssemblyBlockKind::writeHere: ++counts.placesToWrite; break;
        }
    }
    return counts;
}

// Only places to write count; prompts and quoted fragments do not. Two places holding "one two"
// and "three" give 3, however long the fragments beside them are.
qsizetype AssemblyViewModel::writtenWordCount() const
{
    qsizetype words = 0;
    for (const AssemblyBlock *block : m_blocks) {
        if (block->kind() == AssemblyBlockKind::writeHere)
            words += text::splitIntoWords(block->content()).size();
    }
    return words;
}

} // namespace scrivet
