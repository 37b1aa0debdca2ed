// The opener: the door's streamed first question, the classification it
// lands in the piece, and the first turn's staging.

#include "concept/core/ConceptViewModel.h"
#include "concept/core/ConceptViewModel_p.h"
#include "core/WorkPool.h"
#include "model/project/Project.h"
#include "store/Context.h"
#include "workspace/ContinuousClock.h"
#include "workspace/MentorContextStore.h"
#include "workspace/MentorPresenceController.h"
#include "workspace/PieceStream.h"

#include <QtConcurrent/QtConcurrentRun>
#include <utility>

namespace scrivet {

namespace {

const QString openerWork = QStringLiteral("concept.opener");

void saveOpener(store::Context &context, const char *what)
{
    // The changes stay pending in the context and go with the next save.
    if (!context.save())
        qWarning().noquote() << "[concept] Saving" << what << "failed; the change stays pending.";
}

// Writes one landed classification into the piece: what the writer or the
// desk already set wins, except the door's hypothesis flag.
void landClassification(store::Context &context, Project &project, const OpenerPartial::ClassificationLanded &landed)
{
    if (landed.form && !project.formClassifier())
        project.formClassifierRaw.set(rawValue(*landed.form));
    if (landed.promptAnchor && !project.promptAnchor())
        project.promptAnchor.set(landed.promptAnchor);
    if (landed.writingType && project.writingType() == WritingType::studentApplication)
        project.writingTypeRaw.set(rawValue(*landed.writingType));
    if (landed.mode && !project.mode())
        project.setMode(landed.mode);
    if (!landed.modifiers.empty() && project.modifiers().empty())
        project.setModifiers(landed.modifiers);
    project.doorHypothesisFlag.set(landed.doorHypothesisFlag);
    if (landed.lengthClass && !project.lengthClass())
        project.lengthClassRaw.set(rawValue(*landed.lengthClass));
    if (landed.addresseeShape && !project.addresseeShape())
        project.addresseeShapeRaw.set(rawValue(*landed.addresseeShape));
    if (landed.addresseeDescriptor && !project.addresseeDescriptor())
        project.addresseeDescriptor.set(landed.addresseeDescriptor);
    if (landed.objectiveGuess && !project.objective())
        project.objective.set(landed.objectiveGuess);
    saveOpener(context, "the opener's classification");
}

// Stores a finished opener as the piece's next turn, said at `said`'s time,
// and the mentor's window with it added: as `added` made it on a worker, or
// added here when the work gave nothing. Both go into the store in one save,
// written on a worker: a long opener is committed once, and not in a frame. A
// failed write stays pending for the next save; the quit's last save waits
// for it.
InterviewTurn *storeOpener(store::Context &context, Project &project, const std::optional<QUuid> &promptID,
                           const MentorTurn &said, MentorContextStore *mentorStore,
                           const std::optional<MentorContextStore::AddedTurn> &added, const Clock &clock)
{
    auto *turn = context.insert(std::make_unique<InterviewTurn>(
        InterviewSpeaker::mentor, said.text, InterviewTurn::nextOrderIndex(project), promptID, clock));
    turn->createdAt.set(said.createdAt);
    turn->project.set(&project);
    if (mentorStore) {
        if (added)
            mentorStore->keepAdded(project, *added, MentorContextStore::Saving::byCaller);
        else
            mentorStore->appendTurn(project, said, MentorContextStore::Saving::byCaller);
    }
    context.saveAside();
    return turn;
}

} // namespace

void ConceptViewModel::startOpener(Project &project)
{
    if (!m_services.opener) {
        requestMentorTurn();
        return;
    }
    // An opener still running for the piece (started before the writer left
    // the room) is waited for, not asked again.
    if (m_workspace && m_workspace->pieceWork().isRunning(project.id(), openerWork)) {
        awaitOpenerOfPiece(project.id());
        return;
    }
    std::optional<OpenerInput> input;
    const QString seed = project.seedText().trimmed();
    if (!seed.isEmpty())
        input = OpenerInput::typed(seed);
    else if (const std::optional<FormClassifier> form = project.formClassifier())
        input = OpenerInput::chipTap(*form);
    if (!input) {
        requestMentorTurn();
        return;
    }
    setFirstTurnPhase(FirstTurnPhase::openerStreaming);
    setTurnState(TurnState::streamingMentor);
    setPresence(MentorPresenceMode::thinking);
    setInflightOpenerBody(QString());

    auto run = std::make_shared<OpenerRun>();
    run->id = m_nextRun++;
    run->scope = currentScope(project);
    m_openerTask = run;
    // The opener belongs to the piece: the workspace's piece work follows it
    // to its end, and its classification and its turn land in the piece's
    // records whatever the window shows by then (or when the room has gone).
    QPointer<ConceptViewModel> self(this);
    QPointer<store::Context> context(&m_context);
    const Clock &clock = m_clock;
    MentorContextStore *mentorStore = m_mentorStore;
    auto take = [self, context, run](std::vector<OpenerPartial> partials) {
        // The tokens of one batch are shown together: one change for the
        // screen however many pieces the reader cut the text into, and one
        // that adds them rather than replacing the text.
        QString tokens;
        const auto showTokens = [&] {
            if (!tokens.isEmpty() && self && self->m_openerTask == run)
                self->appendInflightOpenerBody(tokens);
            tokens.clear();
        };
        for (OpenerPartial &partial : partials) {
            if (auto *token = std::get_if<OpenerPartial::OpenerToken>(&partial.value)) {
                tokens += token->text;
                continue;
            }
            showTokens();
            if (auto *landed = std::get_if<OpenerPartial::ClassificationLanded>(&partial.value)) {
                if (const std::optional<PieceScope::Records> records =
                        context ? run->scope.resolve(*context) : std::nullopt)
                    landClassification(*context, *records->project, *landed);
            } else if (std::holds_alternative<OpenerPartial::FirstSentenceComplete>(partial.value)) {
                if (self && self->m_openerTask == run)
                    self->setFirstTurnPhase(FirstTurnPhase::openerFirstSentenceComplete);
            } else if (auto *completed = std::get_if<OpenerPartial::Completed>(&partial.value)) {
                run->response = completed->response;
            }
        }
        showTokens();
    };
    QPointer<WorkspaceStore> workspace = m_workspace;
    auto end = [self, context, workspace, &clock, mentorStore, run](std::optional<LLMError> error) {
        const std::optional<PieceScope::Records> records = context ? run->scope.resolve(*context) : std::nullopt;
        if (error || !records || !run->response || run->response->openerText.isEmpty()) {
            if (self && self->m_openerTask == run)
                self->endOpener(*run, error, records.has_value(), nullptr);
            return;
        }
        const MentorTurn said{InterviewSpeaker::mentor, run->response->openerText, clock.now()};
        // Lands the turn in the piece fetched again by id, and in the room
        // while it still follows this run.
        auto land = [self, context, &clock, mentorStore, run,
                     said](std::optional<MentorContextStore::AddedTurn> added) {
            const std::optional<PieceScope::Records> records = context ? run->scope.resolve(*context) : std::nullopt;
            InterviewTurn *turn = records
                ? storeOpener(*context, *records->project, run->scope.promptID, said, mentorStore, added, clock)
                : nullptr;
            if (self && self->m_openerTask == run)
                self->endOpener(*run, std::nullopt, records.has_value(), turn);
        };
        if (!mentorStore) {
            land(std::nullopt);
            return;
        }
        // The mentor's window holds the opener's text again: it is encoded on
        // a worker, so a long opener is not encoded in a frame, and the opener
        // lands once it is. That is still the piece's opener work: a room
        // that comes back meanwhile, or a quit, waits for it.
        const QFuture<MentorContextStore::AddedTurn> adding =
            QtConcurrent::run(workPool(), mentorStore->addingTurn(*records->project, said));
        detail::whenPieceWorkFinished<MentorContextStore::AddedTurn>(
            workspace, records->project->id(), openerWork, adding, context,
            [land](QFuture<MentorContextStore::AddedTurn> added) {
                land(added.resultCount() > 0 ? std::optional(added.result()) : std::nullopt);
            });
    };
    std::unique_ptr<PartialStream<OpenerPartial>> stream = m_services.opener->streamOpener(*input);
    run->task = m_workspace ? followPieceStream(m_workspace->pieceWork(), project.id(), openerWork, std::move(stream),
                                                std::move(take), std::move(end))
                            : followStream(*this, std::move(stream), std::move(take), std::move(end));
}

void ConceptViewModel::awaitOpenerOfPiece(const QUuid &projectID)
{
    setFirstTurnPhase(FirstTurnPhase::openerStreaming);
    setTurnState(TurnState::streamingMentor);
    setPresence(MentorPresenceMode::thinking);
    // The opener's stream ends before its turn lands: only the end of the
    // last of its work counts.
    auto waiting = std::make_shared<QMetaObject::Connection>();
    *waiting = connect(&m_workspace->pieceWork(), &PieceModelWork::workEnded, this,
                       [this, waiting, projectID](const QUuid &endedFor, const QString &kind) {
                           if (endedFor != projectID || kind != openerWork ||
                               (m_workspace && m_workspace->pieceWork().isRunning(projectID, openerWork)))
                               return;
                           disconnect(*waiting);
                           Project *project = activeProject();
                           if (!project || project->id() != projectID)
                               return;
                           // What landed is shown as any stored interview is; a piece
                           // still without turns gets a regular first turn.
                           loadFromProject(*project);
                           if (m_phase.kind != PhaseKind::failed)
                               decideFirstMove(*project);
                       });
}

void ConceptViewModel::endOpener(const OpenerRun &run, const std::optional<LLMError> &error, bool pieceFound,
                                 InterviewTurn *turn)
{
    m_openerTask.reset();
    setInflightOpenerBody(QString());
    if (error) {
        setFirstTurnPhase(FirstTurnPhase::steadyState);
        failTurn(std::make_exception_ptr(*error));
        return;
    }
    if (!pieceFound) {
        setFirstTurnPhase(FirstTurnPhase::steadyState);
        setTurnState(TurnState::idle);
        setPresence(MentorPresenceMode::listening);
        return;
    }
    if (!turn) {
        setFirstTurnPhase(FirstTurnPhase::steadyState);
        requestMentorTurn();
        return;
    }
    if (isShowing(run.scope))
        appendVisibleTurn(turn);
    setFirstTurnPhase(FirstTurnPhase::openerComplete);
    setTurnState(TurnState::awaitingWriter);
    setPresence(MentorPresenceMode::listening);
    settleFirstTurn();
}

void ConceptViewModel::settleFirstTurn()
{
    m_waits.after(firstTurnSettle, this, [this] { setFirstTurnPhase(FirstTurnPhase::steadyState); });
}

} // namespace scrivet
