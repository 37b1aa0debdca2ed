// The mentor's turn: the mode prelude, the hidden quality layer, the streamed
// reply and storing it.

#include "concept/core/ConceptViewModel.h"
#include "concept/core/ConceptViewModel_p.h"
#include "discovery/DiscoveryDiagnostics.h"
#include "discovery/PerTurnQualityError.h"
#include "model/discovery/MentorContext.h"
#include "model/project/Project.h"
#include "store/Context.h"
#include "workspace/MentorContextStore.h"
#include "workspace/MentorPresenceController.h"

#include <QDebug>

namespace scrivet {

namespace {

// The turns a run sends: the shown interview while the room shows the run's
// prompt, else that prompt's own turns.
QList<InterviewTurn *> turnsOfRun(Project &project, const PieceScope &scope, bool showing,
                                  const QList<InterviewTurn *> &visible)
{
    return showing ? visible : detail::interviewOfPrompt(project, scope.promptID);
}

} // namespace

// Finds the running turn by its number, or null when it has been cancelled or replaced. Callbacks
// carry the number instead of a pointer: if run 5 has taken the place of run 4, a late callback of
// 4 gets null and stops without touching 5.
ConceptViewModel::StreamRun *ConceptViewModel::currentRun(quint64 run) const
{
    return m_streamTask && m_streamTask->id == run ? m_streamTask.get() : nullptr;
}

// Drops the run together with the stream and futures it holds. Turn state, presence and the
// inflight text stay as they are, for the caller to reset.
void ConceptViewModel::cancelStream()
{
    m_streamTask.reset();
}

void ConceptViewModel::requestMentorTurn()
{
    Project *project = activeProject();
    if (!project)
        return;
    startStream(*project, TurnKind::regular, std::nullopt);
}

// Puts the room into the working state shared by both ways of starting a turn. It cancels whatever
// m_streamTask holds, so it has to come before the new run is stored there.
void ConceptViewModel::beginMentorWork()
{
    cancelStream();
    setInflightMentorBuffer(QString());
    setInflightSufficiency(std::nullopt);
    setTurnState(TurnState::streamingMentor);
    setPresence(MentorPresenceMode::thinking);
}

// Gives the project a run works for, and is asked again at each asynchronous step. Null has two
// meanings: a superseded run leaves the state alone, since that now belongs to the newer run,
// while a current run whose records are gone is cancelled here and the room returns to idle. In
// both cases the caller just returns.
Project *ConceptViewModel::projectOfRun(quint64 id)
{
    const StreamRun *run = currentRun(id);
    if (!run)
        return nullptr;
    const std::optional<PieceScope::Records> records = resolve(run->scope);
    if (!records) {
        cancelStream();
        setTurnState(TurnState::idle);
        setPresence(MentorPresenceMode::listening);
        return nullptr;
    }
    return records->project;
}

// Starts a run of the given kind. A regular turn goes through runMentorTurn for its quality signal
// and then to streamMentorTurn; taking stock and deepening go straight to streaming. From there
// consumeStream collects the partial results, endStream closes the run and applyTurn stores the
// reply.
void ConceptViewModel::startStream(Project &project, TurnKind kind, const std::optional<QString> &deepenPrompt)
{
    beginMentorWork();
    auto run = std::make_unique<StreamRun>();
    run->id = m_nextRun++;
    // Fixed at the start, so the reply is stored with the prompt it was asked for even if the room
    // shows another by then.
    run->scope = currentScope(project);
    run->kind = kind;
    run->deepenPrompt = deepenPrompt;
    // The value that stands if the stream reports no sufficiency. A regular turn starts from the
    // lowest claim, so silence cannot set off a harvest.
    run->sufficiency = kind == TurnKind::regular ? InterviewSufficiency::insufficient : InterviewSufficiency::growing;
    // Copied out first, because run is empty after the move on the next line.
    const quint64 id = run->id;
    m_streamTask = std::move(run);
    if (kind == TurnKind::regular)
        runMentorTurn(id);
    else
        streamMentorTurn(id, std::nullopt);
}

// Resolves the project's mode from the writer's answer and then takes the mentor's turn within the
// same run. It needs the prelude service to be present. A failed resolution does not stop the
// turn, which goes on in narrative mode.
void ConceptViewModel::startModePrelude(Project &project, const QString &answer)
{
    // The mentor is working from here on, so a second answer cannot overtake
    // the prelude.
    beginMentorWork();

    auto run = std::make_unique<StreamRun>();
    run->id = m_nextRun++;
    run->scope = currentScope(project);
    const quint64 id = run->id;
    run->prelude = m_services.discoveryPrelude->resolveMode(project.writingType(), answer);
    // The run is moved away before the callback is attached, so a copy of the future is kept at
    // hand.
    QFuture<Mode> prelude = run->prelude;
    m_streamTask = std::move(run);
    detail::whenFinished<Mode>(prelude, this, [this, id](QFuture<Mode> finished) {
        Project *project = projectOfRun(id);
        if (!project)
            return;
        try {
            // resultOf throws when the prelude failed, which leads to the fallback below.
            project->setMode(detail::resultOf(finished));
        } catch (...) {
            project->setMode(Mode::narrative);
            try {
                DiscoveryDiagnostics::logPreludeFailed(DiscoveryPreludeError::fromFailure(std::current_exception()));
            } catch (...) {
                qInfo().noquote() << "DiscoveryPreludeService failed; defaulting to narrative: " +
                        detail::failureDetail(std::current_exception());
            }
        }
        // The mode has to be settled before the next call, which builds the mentor's context from
        // the project.
        save("the resolved mode");
        runMentorTurn(id);
    });
}

// Lets the quality service judge the writer's last answer before the reply is streamed, so that
// its signal can shape the request. The judgement is optional: a failure is logged and the reply
// follows without a signal.
void ConceptViewModel::runMentorTurn(quint64 id)
{
    Project *live = projectOfRun(id);
    if (!live)
        return;
    Project &project = *live;
    StreamRun *run = currentRun(id);
    const QList<InterviewTurn *> turns = turnsOfRun(project, run->scope, isShowing(run->scope), m_visibleTurns);
    // There is no answer to judge without turns or when the mentor spoke last, and no use for a
    // signal without the service and the store. The reply is then streamed directly.
    if (!m_services.perTurnQuality || !m_mentorStore || turns.isEmpty() ||
        turns.last()->speaker() == InterviewSpeaker::mentor) {
        streamMentorTurn(id, std::nullopt);
        return;
    }
    const qint64 writerTurns = std::count_if(turns.begin(), turns.end(), [](const InterviewTurn *turn) {
        return turn->speaker() == InterviewSpeaker::writer;
    });
    // The answer's position counted from zero: with three writer turns the one being judged is
    // number 2.
    const qint64 index = writerTurns - 1;
    run->quality = m_services.perTurnQuality->evaluateTurn(detail::makeProjectContext(project, turns, m_mentorStore),
                                                           turns.last()->text(), index);
    detail::whenFinished<QualitySignal>(run->quality, this, [this, id, index](QFuture<QualitySignal> finished) {
        // Looked up again, since the run can be cancelled or replaced during the evaluation and
        // the earlier pointer would then dangle.
        StreamRun *run = currentRun(id);
        if (!run)
            return;
        try {
            QualitySignal signal = detail::resultOf(finished);
            // If the piece has gone, the signal is not applied; streamMentorTurn finds the same
            // and ends the run.
            const std::optional<PieceScope::Records> records = resolve(run->scope);
            if (records && m_mentorStore) {
                m_mentorStore->applyQualitySignal(*records->project, signal, index);
                setLatestDeepeningPrompt(signal.deepeningPrompt);
                // The move comes last because the two lines above still read the signal.
                run->signal = std::move(signal);
            }
        } catch (...) {
            // The conversion may throw in its turn, and the inner catch then logs the plain
            // detail. A mode the service does not support passes silently.
            try {
                const PerTurnQualityError error = PerTurnQualityError::fromFailure(std::current_exception());
                if (error.kind() != PerTurnQualityError::Kind::unsupportedMode)
                    qInfo().noquote() << QStringLiteral("PerTurnQualityService failed: ") + error.detail();
            } catch (...) {
                qInfo().noquote() << QStringLiteral("PerTurnQualityService failed: ") +
                        detail::failureDetail(std::current_exception());
            }
        }
        streamMentorTurn(id, run->signal);
    });
}

// Sends the request for the reply and connects its stream. The project and turns are fetched again
// rather than handed over, because time may have passed since the run began. The signal goes into
// the request and also stays with the run, where applyTurn needs it.
void ConceptViewModel::streamMentorTurn(quint64 id, std::optional<QualitySignal> signal)
{
    Project *live = projectOfRun(id);
    if (!live)
        return;
    Project &project = *live;
    StreamRun *run = currentRun(id);
    const QList<InterviewTurn *> turns = turnsOfRun(project, run->scope, isShowing(run->scope), m_visibleTurns);
    DiscoveryStreaming::Request request{detail::makeProjectContext(project, turns, m_mentorStore), signal,
                                        std::nullopt};
    // A regular turn carries no user intent and is logged; the other two kinds tell the mentor
    // what the writer asked for.
    switch (run->kind) {
    case TurnKind::regular:
        DiscoveryDiagnostics::logMentorTurnRequested(qint64(request.context.priorTurns.size()), project.mode(),
                                                     signal.has_value());
        break;
    case TurnKind::takeStock: request.userIntent = DiscoveryStreaming::UserIntent::takeStock(); break;
    case TurnKind::deepen:
        request.userIntent = DiscoveryStreaming::UserIntent::deepen(run->deepenPrompt.value_or(QString()));
        break;
    }
    run->signal = std::move(signal);
    run->stream = m_services.discovery->streamMentorTurn(request);
    // Both handlers hold the run's number, so a signal from a stream that has been replaced finds
    // no run and is ignored.
    connect(run->stream.get(), &PartialStreamBase::partialsAvailable, this, [this, id] { consumeStream(id); });
    connect(run->stream.get(), &PartialStreamBase::finished, this, [this, id] { endStream(id); });
}

// Takes the partial results that have arrived and folds them into the run and the inflight state
// the room shows. It can be called any number of times for a run, since it works on what the
// stream hands over at that moment.
void ConceptViewModel::consumeStream(quint64 id)
{
    StreamRun *run = currentRun(id);
    if (!run || !run->stream)
        return;
    for (DiscoveryPartial &partial : run->stream->takePartials()) {
        std::visit(
            [&](auto &event) {
                using Event = std::decay_t<decltype(event)>;
                if constexpr (std::is_same_v<Event, DiscoveryPartial::TextDelta>) {
                    // Deltas add up: "Wh" followed by "y" shows "Why".
                    setInflightMentorBuffer(m_inflightMentorBuffer + event.text);
                    ++run->chunkCount;
                    if (run->kind == TurnKind::regular && DiscoveryDiagnostics::isLoggedTextDeltaCount(run->chunkCount))
                        DiscoveryDiagnostics::logMentorTurnTextDelta(run->chunkCount, m_inflightMentorBuffer.size());
                } else if constexpr (std::is_same_v<Event, DiscoveryPartial::FollowUp>) {
                    // A follow-up carries the whole text, so it replaces what the deltas have
                    // built up instead of extending it.
                    setInflightMentorBuffer(event.text);
                    run->followUp = event.text;
                } else if constexpr (std::is_same_v<Event, DiscoveryPartial::Sufficiency>) {
                    setInflightSufficiency(event.level);
                    run->sufficiency = event.level;
                } else if constexpr (std::is_same_v<Event, DiscoveryPartial::CurrentBeat>) {
                    run->currentBeat = event.beat;
                } else if constexpr (std::is_same_v<Event, DiscoveryPartial::ProposedObjective>) {
                    run->proposedObjective = event.text;
                } else if constexpr (std::is_same_v<Event, DiscoveryPartial::Completed>) {
                    const DiscoveryTurn &turn = event.turn;
                    // The completed turn fills in the follow-up, beat and objective only where no
                    // earlier event set them. Sufficiency and the elevated fragments are taken
                    // from it in any case, as the final word.
                    if (!run->followUp)
                        run->followUp = turn.followUp;
                    if (!run->currentBeat)
                        run->currentBeat = turn.currentBeat;
                    if (!run->proposedObjective)
                        run->proposedObjective = turn.proposedObjective;
                    run->sufficiency = turn.sufficiency;
                    run->elevatedFragments = turn.elevatedFragments;
                }
            },
            partial.value);
    }
}

// Closes a run whose stream has finished: an error goes to failTurn, anything else to applyTurn. A
// regular turn that reports a sufficient interview then starts the harvest, with the gate
// extraction following it.
void ConceptViewModel::endStream(quint64 id)
{
    // Partial results may still be waiting when the stream ends; without this the last words or
    // the completed turn could be lost.
    consumeStream(id);
    StreamRun *run = currentRun(id);
    if (!run)
        return;
    const std::optional<LLMError> error = run->stream->error();
    // Taking the run out of m_streamTask means the room has no current run while the result is
    // applied. The local owner keeps its data alive until the end of this method.
    std::unique_ptr<StreamRun> finished = std::move(m_streamTask);
    if (error) {
        if (finished->kind == TurnKind::regular)
            DiscoveryDiagnostics::logMentorTurnStreamFailed(finished->chunkCount, m_inflightMentorBuffer.size(),
                                                            error->description());
        failTurn(std::make_exception_ptr(*error));
        return;
    }
    if (finished->kind == TurnKind::regular)
        DiscoveryDiagnostics::logMentorTurnStreamFinished(finished->chunkCount, m_inflightMentorBuffer.size(),
                                                          rawValue(finished->sufficiency), finished->followUp);
    // The text gathered in the buffer serves as the reply when no follow-up was set.
    applyTurn(*finished, finished->followUp.value_or(m_inflightMentorBuffer));
    if (finished->kind == TurnKind::regular && finished->sufficiency == InterviewSufficiency::sufficient) {
        QPointer<ConceptViewModel> self(this);
        // Started after applyTurn, so that a stored reply is among the turns the harvest reads. If
        // the scope already has a harvest, the gate extraction follows at once.
        harvestIfNeeded(finished->scope, [self] {
            if (self)
                self->gateExtractIfNeeded({});
        });
    }
}

// Stores the mentor's reply as a turn, gives the floor back to the writer and brings the mentor
// store up to date. A blank reply stores nothing and puts the room into the failed phase with a
// message. A reply whose piece or prompt has been deleted is dropped without one.
void ConceptViewModel::applyTurn(StreamRun &run, const QString &followUp)
{
    if (followUp.trimmed().isEmpty()) {
        setInflightMentorBuffer(QString());
        setInflightSufficiency(std::nullopt);
        setTurnState(TurnState::idle);
        setPresence(MentorPresenceMode::listening);
        setPhase(Phase::failed(QStringLiteral("Scrivet didn't return a response. Try sending your turn again.")));
        return;
    }
    const std::optional<PieceScope::Records> records = resolve(run.scope);
    if (!records) {
        setInflightMentorBuffer(QString());
        setInflightSufficiency(std::nullopt);
        setTurnState(TurnState::idle);
        setPresence(MentorPresenceMode::listening);
        return;
    }
    Project &project = *records->project;
    // Decided once, before the new turn is added, and used again below to choose the turns that
    // are counted.
    const bool showing = isShowing(run.scope);
    // The order index is worked out before the turn is linked to the project, so the new turn does
    // not count itself. It is filed under the run's prompt, whichever one the room shows.
    auto *turn = m_context.insert(std::make_unique<InterviewTurn>(
        InterviewSpeaker::mentor, followUp, InterviewTurn::nextOrderIndex(project), run.scope.promptID, m_clock,
        run.sufficiency,
        run.elevatedFragments.isEmpty() ? std::nullopt : std::optional<QStringList>(run.elevatedFragments)));
    turn->project.set(&project);
    save("the mentor's reply");

    // A reply for a prompt that is not on show is saved without appearing among the visible turns.
    if (showing)
        appendVisibleTurn(turn);
    setInflightMentorBuffer(QString());
    setInflightSufficiency(std::nullopt);
    setTurnState(TurnState::awaitingWriter);
    setPresence(MentorPresenceMode::listening);

    // The turn is already saved at this point; what follows concerns the mentor's own context,
    // which is optional.
    if (!m_mentorStore)
        return;
    m_mentorStore->appendTurn(project, MentorTurn{InterviewSpeaker::mentor, followUp, turn->createdAt()});
    if (run.currentBeat)
        m_mentorStore->setCurrentFocus(project, run.currentBeat);
    // The signal was first applied before the reply existed, so a proposal to reclassify can still
    // lack its question. It is applied again with the reply's text, at the turn the proposal was
    // made. A proposal that already has a question is left alone.
    if (run.signal && std::holds_alternative<QualitySignal::Routing::Reclassify>(run.signal->routing.next)) {
        const std::optional<PendingProposal> pending = m_mentorStore->fetchOrCreateContext(project).pendingProposal();
        if (pending && pending->composedQuestion.isEmpty())
            m_mentorStore->applyQualitySignal(project, *run.signal, pending->proposedAtTurn, followUp);
    }
    const QString objective = run.proposedObjective.value_or(QString()).trimmed();
    if (!objective.isEmpty()) {
        // The turns are read again so that the count fits the run's own prompt: after three writer
        // answers proposedAtTurn is 3.
        const QList<InterviewTurn *> turns = turnsOfRun(project, run.scope, showing, m_visibleTurns);
        const qint64 writerTurns = std::count_if(turns.begin(), turns.end(), [](const InterviewTurn *t) {
            return t->speaker() == InterviewSpeaker::writer;
        });
        PendingProposal proposal;
        proposal.target.proposedObjective = objective;
        // The reply serves both as the evidence and as the question put to the writer.
        proposal.target.evidence = followUp;
        proposal.proposedAtTurn = writerTurns;
        proposal.composedQuestion = followUp;
        m_mentorStore->setPendingProposal(project, proposal);
    }
}

} // namespace scrivet
