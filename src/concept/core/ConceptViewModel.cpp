/*
 * Keeps the interview room's state and decides what happens when a piece comes on screen. Loading
 * fills in the unsent text, the shown turns and the notes of the active piece and prompt; the
 * first move is then chosen from the last of those turns, so loading has to come first. State is
 * changed through setters that signal the screen only when a value differs. The active piece and
 * prompt are asked of the workspace each time rather than stored, and the workspace, mentor store
 * and presence controller are set after construction and may be null. The helpers at the top order
 * notes and turns and gather what the mentor is told about the piece.
 */
#include "concept/core/ConceptViewModel.h"

#include "app/FileError.h"
#include "concept/core/ConceptViewModel_p.h"
#include "core/GrowingText.h"
#include "core/Logging.h"
#include "discovery/DiscoveryDiagnostics.h"
#include "model/discovery/MentorContext.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "model/project/PromptScoped.h"
#include "store/Context.h"
#include "word/reader/ImportedWritingType.h"
#include "workspace/MentorContextStore.h"
#include "workspace/MentorPresenceController.h"
#include "workspace/UnsentMessages.h"
#include "workspace/WorkspaceStore.h"

#include <QDebug>
#include <QDir>
#include <algorithm>

namespace scrivet {

namespace detail {

// Rethrows the stored exception so that its type picks the wording; the pointer must therefore not
// be null. LLMError comes first so that its user-facing message is used, and anything that is not
// a std::exception gets the general sentence.
QString failureSentence(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const LLMError &failure) {
        return userMessageForLLMError(failure);
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
    }
    return QStringLiteral("Something went wrong.");
}

// Unwraps the error as failureSentence does, but takes the LLMError's detail in place of its user
// message.
QString failureDetail(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const LLMError &failure) {
        return failure.detail();
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
    }
    return QStringLiteral("unknown failure");
}

// Pinned notes come first, then higher surprise scores, then newer notes. A missing score counts
// as -1, so an unpinned note scored 0.0 still stands above an unscored one, while a pinned
// unscored note stands above both.
bool workingNoteOrder(const WorkingNote *a, const WorkingNote *b)
{
    if (a->pinned() != b->pinned())
        return a->pinned();
    const double scoreA = a->surpriseScore().value_or(-1.0);
    const double scoreB = b->surpriseScore().value_or(-1.0);
    if (scoreA != scoreB)
        return scoreA > scoreB;
    return a->createdAt() > b->createdAt();
}

// The sort is stable, so notes that tie on every key keep the order the piece gave them.
QList<WorkingNote *> orderedNotes(Project &project)
{
    QList<WorkingNote *> notes = project.workingNotes();
    std::stable_sort(notes.begin(), notes.end(), workingNoteOrder);
    return notes;
}

ProjectContext makeProjectContext(Project &project, const QList<InterviewTurn *> &turns,
                                  MentorContextStore *mentorStore)
{
    ProjectContext context;
    context.type = project.writingType();
    // A piece without a mode of its own gets the one that belongs to its writing type.
    context.mode = project.mode().value_or(modeForWritingType(context.type));
    context.modifiers = project.modifiers();
    context.lengthClass = project.lengthClass();
    context.addresseeShape = project.addresseeShape();
    context.addresseeDescriptor = project.addresseeDescriptor();
    context.objective = project.objective();
    context.promptAnchor = project.promptAnchor();
    context.stakes = project.stakes();
    context.timePressure = project.timePressure();
    context.publicFacing = project.publicFacing();
    context.reversibility = project.reversibility();
    context.askedForReview = project.askedForReview();
    context.doorHypothesisFlag = project.doorHypothesisFlag();
    if (mentorStore) {
        // This may create the piece's mentor context, so building the project context is not a
        // pure read when a store is given. Without a store these four fields keep their defaults.
        MentorContext &memory = mentorStore->fetchOrCreateContext(project);
        context.beatSatisfactionMap = memory.beatSatisfactionMap();
        context.currentFocus = memory.currentFocus();
        context.pendingProposal = memory.pendingProposal();
        context.ruledOutHypotheses = memory.ruledOutHypotheses();
    }
    for (const InterviewTurn *turn : turns) {
        // Blank turns carry nothing for the mentor and are left out, whoever said them.
        if (turn->text().trimmed().isEmpty())
            continue;
        // A turn with no recorded speaker counts as the mentor's, as it does in note extraction.
        const bool writer = turn->speaker() == InterviewSpeaker::writer;
        context.priorTurns.push_back({writer ? PriorTurn::Speaker::writer : PriorTurn::Speaker::mentor, turn->text()});
    }
    return context;
}

QList<InterviewTurn *> allTurnsInOrder(Project &project)
{
    QList<InterviewTurn *> turns = project.interviewTurns();
    std::stable_sort(turns.begin(), turns.end(),
                     [](const InterviewTurn *a, const InterviewTurn *b) { return a->orderIndex() < b->orderIndex(); });
    return turns;
}

// With a prompt, only that prompt's turns are kept; without one, the turns of the whole piece are
// taken. Blank turns not said by the writer are logged and skipped, so decideFirstMove does not
// mistake one for a mentor question awaiting an answer. Blank writer turns stay.
QList<InterviewTurn *> interviewOfPrompt(Project &project, const std::optional<QUuid> &promptID)
{
    QList<InterviewTurn *> turns = allTurnsInOrder(project);
    if (promptID)
        turns = recordsOfPrompt(turns, *promptID);
    QList<InterviewTurn *> kept;
    for (InterviewTurn *turn : turns) {
        if (turn->speaker() != InterviewSpeaker::writer && turn->text().trimmed().isEmpty()) {
            DiscoveryDiagnostics::logEmptyMentorTurnEncountered(
                QStringLiteral("loadFromProject"), turn->id().toString(QUuid::WithoutBraces), turn->orderIndex());
            continue;
        }
        kept.append(turn);
    }
    return kept;
}

} // namespace detail

// The second value is empty when the usual folder works and otherwise names the temporary folder
// used instead, so the caller can tell the two apart. Only a FileError leads to the fallback;
// other exceptions pass through.
ConceptTranscripts ConceptTranscripts::standard()
{
    try {
        return {TranscriptStore(), std::nullopt};
    } catch (const FileError &error) {
        const QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("ScrivetTranscripts"));
        QDir().mkpath(folder);
        qWarning().noquote() << "[concept] The transcripts folder cannot be used (" + error.detail() +
                "); transcripts go to " + folder;
        return {TranscriptStore(folder), folder};
    }
}

ConceptViewModel::ConceptViewModel(ConceptServices services, ConceptTranscripts transcripts,
                                   store::Context &modelContext, const Clock &clock, ContinuousClock &waits,
                                   QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_transcripts(std::move(transcripts))
    , m_context(modelContext)
    , m_clock(clock)
    , m_waits(waits)
{
}

ConceptViewModel::~ConceptViewModel() = default;

void ConceptViewModel::setWorkspace(WorkspaceStore *workspace)
{
    m_workspace = workspace;
}

void ConceptViewModel::setMentorStore(MentorContextStore *mentorStore)
{
    m_mentorStore = mentorStore;
}

void ConceptViewModel::setPresenceController(MentorPresenceController *presence)
{
    m_presence = presence;
}

// Null before a workspace is set as well as when no piece is open, so callers have to check the
// result.
Project *ConceptViewModel::activeProject() const
{
    return m_workspace ? m_workspace->activeProject() : nullptr;
}

Prompt *ConceptViewModel::activePrompt() const
{
    return m_workspace ? m_workspace->activePrompt() : nullptr;
}

PieceScope ConceptViewModel::currentScope(Project &project) const
{
    return PieceScope::of(project, activePrompt());
}

std::optional<PieceScope::Records> ConceptViewModel::resolve(const PieceScope &scope) const
{
    return scope.resolve(m_context);
}

// Piece and prompt must both match. Two absent prompts count as equal, so a scope without a prompt
// matches only while no prompt is active.
bool ConceptViewModel::isShowing(const PieceScope &scope) const
{
    Project *project = activeProject();
    return project && project->id() == scope.projectID && activePromptID() == scope.promptID;
}

void ConceptViewModel::setPresence(MentorPresenceMode mode)
{
    if (m_presence)
        m_presence->setMode(mode);
}

void ConceptViewModel::setPhase(const Phase &phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    emit stateChanged();
}

// The transition card is hidden while the mentor streams, so a change of turn state can also show
// or hide it.
void ConceptViewModel::setTurnState(TurnState state)
{
    if (m_turnState == state)
        return;
    m_turnState = state;
    emit stateChanged();
    emit transitionChanged();
}

void ConceptViewModel::setFirstTurnPhase(FirstTurnPhase phase)
{
    if (m_firstTurnPhase == phase)
        return;
    m_firstTurnPhase = phase;
    emit stateChanged();
}

void ConceptViewModel::setInflightMentorBuffer(const QString &text)
{
    if (m_inflightMentorBuffer == text)
        return;
    m_inflightMentorBuffer = text;
    emit inflightChanged();
}

void ConceptViewModel::setInflightSufficiency(std::optional<InterviewSufficiency> sufficiency)
{
    if (m_inflightSufficiency == sufficiency)
        return;
    m_inflightSufficiency = sufficiency;
    emit inflightChanged();
}

void ConceptViewModel::setInflightOpenerBody(const QString &text)
{
    if (m_inflightOpenerBody == text)
        return;
    m_inflightOpenerBody = text;
    emit inflightChanged();
}

// Sends only the added text, under its own signal, so a listener can append it;
// setInflightOpenerBody announces a replacement of the whole text instead.
void ConceptViewModel::appendInflightOpenerBody(const QString &added)
{
    if (added.isEmpty())
        return;
    // Grown in place: a batch costs its own length, not the opener's.
    reserveToGrow(m_inflightOpenerBody, added.size());
    m_inflightOpenerBody += added;
    emit inflightOpenerAppended(added);
}

void ConceptViewModel::setLatestDeepeningPrompt(const std::optional<QString> &prompt)
{
    if (m_latestDeepeningPrompt == prompt)
        return;
    m_latestDeepeningPrompt = prompt;
    emit deepeningChanged();
}

void ConceptViewModel::setNotesExtracting(bool extracting)
{
    if (m_notesExtracting == extracting)
        return;
    m_notesExtracting = extracting;
    emit notesChanged();
}

void ConceptViewModel::setNotesError(const std::optional<QString> &error)
{
    if (m_notesError == error)
        return;
    m_notesError = error;
    emit notesChanged();
}

// The text is stored before the signal goes out, so a listener already finds it kept. Clearing the
// field passes through here too and stores the empty text.
void ConceptViewModel::setPendingWriterResponse(const QString &text)
{
    if (m_pendingWriterResponse == text)
        return;
    m_pendingWriterResponse = text;
    keepUnsent(UnsentMessages::Field::conceptAnswer, text);
    emit pendingWriterResponseChanged();
}

void ConceptViewModel::setManualNoteDraft(const QString &text)
{
    if (m_manualNoteDraft == text)
        return;
    m_manualNoteDraft = text;
    keepUnsent(UnsentMessages::Field::conceptNote, text);
    emit manualNoteChanged();
}

void ConceptViewModel::keepUnsent(UnsentMessages::Field field, const QString &text)
{
    // Kept under the piece and prompt shown, outside the room, so that
    // leaving and coming back finds it and another prompt never takes it.
    if (Project *project = activeProject(); project && m_workspace)
        m_workspace->unsentMessages().setText(field, project->id(), activePromptID(), text);
}

// Each setter writes a changed text back through keepUnsent under the active piece, so the piece
// passed in must be the active one; otherwise its text would be stored under another.
void ConceptViewModel::restoreUnsent(Project &project)
{
    if (!m_workspace)
        return;
    const UnsentMessages &unsent = m_workspace->unsentMessages();
    setPendingWriterResponse(unsent.text(UnsentMessages::Field::conceptAnswer, project.id(), activePromptID()));
    const QString note = unsent.text(UnsentMessages::Field::conceptNote, project.id(), activePromptID());
    setManualNoteDraft(note);
    // A kept note draft opens the editor so that it can be seen. An empty one does not close an
    // editor that is already open.
    if (!note.isEmpty())
        setShowManualNoteEditor(true);
}

void ConceptViewModel::setManualNoteDimension(std::optional<CoverageDimension> dimension)
{
    if (m_manualNoteDimension == dimension)
        return;
    m_manualNoteDimension = dimension;
    emit manualNoteChanged();
}

void ConceptViewModel::setShowManualNoteEditor(bool show)
{
    if (m_showManualNoteEditor == show)
        return;
    m_showManualNoteEditor = show;
    emit manualNoteChanged();
}

// The turn goes to the end without a check of its prompt or order, so it must belong to the
// interview shown; endOpener asks isShowing first for this reason. The transition signal follows
// because the count of writer turns may have changed.
void ConceptViewModel::appendVisibleTurn(InterviewTurn *turn)
{
    m_visibleTurns.append(turn);
    emit turnAppended(turn);
    emit transitionChanged();
}

void ConceptViewModel::save(const char *what)
{
    // The changes stay pending in the context and go with the next save.
    if (!m_context.save())
        qWarning().noquote() << "[concept] Saving" << what << "failed; the change stays pending.";
}

bool ConceptViewModel::openerRunning() const
{
    return m_openerTask != nullptr;
}

bool ConceptViewModel::streamRunning() const
{
    return m_streamTask != nullptr;
}

// Loading ----------------------------------------------------------------

void ConceptViewModel::onAppear()
{
    Project *project = activeProject();
    if (!project) {
        setPhase(Phase::failed(QStringLiteral("No active project.")));
        return;
    }
    // Loading leaves the phase as it was, so after an earlier failure the content is refreshed but
    // no new turn is asked for; tryAgain is the way on from there.
    loadFromProject(*project);
    if (m_phase.kind == PhaseKind::failed)
        return;
    decideFirstMove(*project);
}

// Chooses by the last shown turn: none starts the opener, one not said by the mentor still needs a
// reply, and a mentor turn leaves the move to the writer. Each case sets the phase to
// interviewing, which also ends a failed state.
void ConceptViewModel::decideFirstMove(Project &project)
{
    if (m_visibleTurns.isEmpty()) {
        setPhase(Phase::interviewing());
        setFirstTurnPhase(FirstTurnPhase::doorArriving);
        setPresence(MentorPresenceMode::listening);
        // Called last because it sets its own first-turn phase and presence when it streams, which
        // the two settings above would otherwise overwrite.
        startOpener(project);
    } else if (m_visibleTurns.last()->speaker() != InterviewSpeaker::mentor) {
        setPhase(Phase::interviewing());
        setFirstTurnPhase(FirstTurnPhase::steadyState);
        setPresence(MentorPresenceMode::thinking);
        requestMentorTurn();
    } else {
        setPhase(Phase::interviewing());
        setTurnState(TurnState::awaitingWriter);
        setFirstTurnPhase(FirstTurnPhase::steadyState);
        setPresence(MentorPresenceMode::listening);
    }
}

// A running stream or opener rules out a retry, so two mentor turns are never asked for at once.
// Whoever reports a failure must therefore release its task, as endOpener does before failTurn.
bool ConceptViewModel::canTryAgain() const
{
    return m_phase.kind == PhaseKind::failed && activeProject() && !m_streamTask && !m_openerTask;
}

// Reads the turns again before deciding, so a writer's answer already stored in the piece gets its
// reply without being sent twice. The half-received mentor text of the failed attempt is cleared
// first.
void ConceptViewModel::tryAgain()
{
    if (!canTryAgain())
        return;
    Project *project = activeProject();
    loadFromProject(*project);
    setInflightMentorBuffer(QString());
    setInflightSufficiency(std::nullopt);
    decideFirstMove(*project);
}

// The turn signals go out on every load, even when the list is the same, while refreshNotes
// signals only a real change.
void ConceptViewModel::loadFromProject(Project &project)
{
    restoreUnsent(project);
    m_visibleTurns = detail::interviewOfPrompt(project, activePromptID());
    emit visibleTurnsReloaded();
    emit transitionChanged();
    refreshNotes(project);
}

// The turn state goes to idle before the phase changes, so listeners told of the failure no longer
// see a streaming turn.
void ConceptViewModel::failTurn(std::exception_ptr error)
{
    setTurnState(TurnState::idle);
    // The mentor is no longer working on anything.
    setPresence(MentorPresenceMode::listening);
    setPhase(Phase::failed(detail::failureSentence(error)));
}

// Derived values -------------------------------------------------------------

std::optional<QString> ConceptViewModel::activePromptAnchor() const
{
    Project *project = activeProject();
    return project ? project->promptAnchor() : std::nullopt;
}

// An objective of nothing but spaces counts as none.
std::optional<QString> ConceptViewModel::activeObjective() const
{
    Project *project = activeProject();
    if (!project || !project->objective())
        return std::nullopt;
    const QString objective = project->objective()->trimmed();
    return objective.isEmpty() ? std::nullopt : std::optional(objective);
}

std::optional<QUuid> ConceptViewModel::activePromptID() const
{
    Prompt *prompt = activePrompt();
    return prompt ? std::optional(prompt->id()) : std::nullopt;
}

// Counts the shown turns only, so with an active prompt the answers given to other prompts do not
// add to it.
qint64 ConceptViewModel::writerTurnCount() const
{
    return std::count_if(m_visibleTurns.begin(), m_visibleTurns.end(),
                         [](const InterviewTurn *turn) { return turn->speaker() == InterviewSpeaker::writer; });
}

// Offers the card once four dimensions are covered and the writer has answered three times, but
// not while the mentor streams. A dismissal hides it for three more answers: dismissed at 4, it
// stays away at 5 and 6 and returns at 7.
bool ConceptViewModel::showsTransitionCard() const
{
    if (m_turnState == TurnState::streamingMentor || m_coverageMap.covered.size() < 4)
        return false;
    const qint64 writerTurns = writerTurnCount();
    if (writerTurns < 3)
        return false;
    return !m_transitionDismissedAtTurn || writerTurns - *m_transitionDismissedAtTurn >= 3;
}

// Without a piece or a mentor store the signal comes from an empty map. Otherwise the piece's
// mentor context is fetched and may be created on the way, although this method is const.
DiscoveryDepthSignal ConceptViewModel::depthSignal() const
{
    Project *project = activeProject();
    if (!project || !m_mentorStore)
        return DiscoveryDepthSignal::from({});
    return DiscoveryDepthSignal::from(m_mentorStore->fetchOrCreateContext(*project).beatSatisfactionMap());
}

} // namespace scrivet
