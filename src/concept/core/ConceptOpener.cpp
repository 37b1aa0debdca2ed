// The opener: the door's streamed first question, the classification it
// lands in the piece, and the first turn's staging.

#include "concept/core/ConceptViewModel.h"
#include "concept/core/ConceptViewModel_p.h"
#include "model/project/Project.h"
#include "store/Context.h"
#include "workspace/ContinuousClock.h"
#include "workspace/MentorContextStore.h"
#include "workspace/MentorPresenceController.h"

#include <utility>

namespace scrivet {

void ConceptViewModel::cancelOpener()
{
    m_openerTask.reset();
}

void ConceptViewModel::startOpener(Project &project)
{
    if (!m_services.opener) {
        requestMentorTurn();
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

    auto run = std::make_unique<OpenerRun>();
    run->id = m_nextRun++;
    run->scope = currentScope(project);
    run->stream = m_services.opener->streamOpener(*input);
    const quint64 id = run->id;
    connect(run->stream.get(), &PartialStreamBase::partialsAvailable, this, [this, id] { consumeOpener(id); });
    connect(run->stream.get(), &PartialStreamBase::finished, this, [this, id] { endOpener(id); });
    m_openerTask = std::move(run);
}

void ConceptViewModel::consumeOpener(quint64 id)
{
    if (!m_openerTask || m_openerTask->id != id)
        return;
    OpenerRun &run = *m_openerTask;
    // The tokens of one batch are shown together: one change for the screen
    // however many pieces the reader cut the text into.
    QString tokens;
    const auto showTokens = [&] {
        if (!tokens.isEmpty())
            setInflightOpenerBody(m_inflightOpenerBody + std::exchange(tokens, QString()));
    };
    for (OpenerPartial &partial : run.stream->takePartials()) {
        if (auto *token = std::get_if<OpenerPartial::OpenerToken>(&partial.value)) {
            tokens += token->text;
            continue;
        }
        showTokens();
        std::visit(
            [&](auto &event) {
                using Event = std::decay_t<decltype(event)>;
                if constexpr (std::is_same_v<Event, OpenerPartial::ClassificationLanded>) {
                    if (const std::optional<PieceScope::Records> records = resolve(run.scope))
                        landClassification(*records->project, event);
                } else if constexpr (std::is_same_v<Event, OpenerPartial::FirstSentenceComplete>) {
                    setFirstTurnPhase(FirstTurnPhase::openerFirstSentenceComplete);
                } else if constexpr (std::is_same_v<Event, OpenerPartial::Completed>) {
                    run.response = event.response;
                }
            },
            partial.value);
    }
    showTokens();
}

void ConceptViewModel::endOpener(quint64 id)
{
    consumeOpener(id);
    if (!m_openerTask || m_openerTask->id != id)
        return;
    const std::optional<LLMError> error = m_openerTask->stream->error();
    const std::unique_ptr<OpenerRun> run = std::move(m_openerTask);

    if (error) {
        setInflightOpenerBody(QString());
        setFirstTurnPhase(FirstTurnPhase::steadyState);
        failTurn(std::make_exception_ptr(*error));
        return;
    }
    const std::optional<PieceScope::Records> records = resolve(run->scope);
    if (!records) {
        setInflightOpenerBody(QString());
        setFirstTurnPhase(FirstTurnPhase::steadyState);
        setTurnState(TurnState::idle);
        setPresence(MentorPresenceMode::listening);
        return;
    }
    Project &project = *records->project;
    if (!run->response || run->response->openerText.isEmpty()) {
        setInflightOpenerBody(QString());
        setFirstTurnPhase(FirstTurnPhase::steadyState);
        requestMentorTurn();
        return;
    }
    const QString &openerText = run->response->openerText;
    auto *turn = m_context.insert(std::make_unique<InterviewTurn>(
        InterviewSpeaker::mentor, openerText, InterviewTurn::nextOrderIndex(project), run->scope.promptID, m_clock));
    turn->project.set(&project);
    save("the opener");
    if (isShowing(run->scope))
        appendVisibleTurn(turn);
    setInflightOpenerBody(QString());
    setFirstTurnPhase(FirstTurnPhase::openerComplete);
    setTurnState(TurnState::awaitingWriter);
    setPresence(MentorPresenceMode::listening);
    if (m_mentorStore)
        m_mentorStore->appendTurn(project, MentorTurn{InterviewSpeaker::mentor, openerText, turn->createdAt()});
    settleFirstTurn();
}

void ConceptViewModel::settleFirstTurn()
{
    m_waits.after(firstTurnSettle, this, [this] { setFirstTurnPhase(FirstTurnPhase::steadyState); });
}

void ConceptViewModel::landClassification(Project &project, const OpenerPartial::ClassificationLanded &landed)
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
    save("the opener's classification");
}

} // namespace scrivet
