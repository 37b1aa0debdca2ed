// The writer's answers, and the two requests the writer makes instead of
// answering: going deeper and taking stock.

#include "concept/core/ConceptViewModel.h"
#include "concept/core/ConceptViewModel_p.h"
#include "discovery/DiscoveryDiagnostics.h"
#include "model/project/Project.h"
#include "store/Context.h"
#include "workspace/MentorContextStore.h"
#include "workspace/MentorPresenceController.h"

#include <QTextBoundaryFinder>

namespace scrivet {

namespace {

// Counts graphemes rather than UTF-16 units: "e" followed by a combining accent has size 2 but
// counts as 1. The finder starts at position 0, so each boundary found closes one character, and
// empty text gives 0.
qint64 characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qint64 count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace

bool ConceptViewModel::canSubmit() const
{
    return m_turnState == TurnState::awaitingWriter && !m_pendingWriterResponse.trimmed().isEmpty();
}

void ConceptViewModel::submitWriterTurn()
{
    if (!canSubmit())
        return;
    Project *project = activeProject();
    if (!project)
        return;
    const QString answer = m_pendingWriterResponse.trimmed();
    // Read before the new turn is linked, so the log can show the project's count on both sides of
    // the addition.
    const qint64 before = project->interviewTurns().size();
    auto *turn = m_context.insert(std::make_unique<InterviewTurn>(
        InterviewSpeaker::writer, answer, InterviewTurn::nextOrderIndex(*project), activePromptID(), m_clock));
    turn->project.set(project);
    save("the writer's answer");
    appendVisibleTurn(turn);
    DiscoveryDiagnostics::logWriterTurnSubmitted(characterCount(answer), before, m_visibleTurns.size(),
                                                 project->interviewTurns().size());
    // The field is emptied only after the answer is stored; the early returns above leave the
    // writer's text in place.
    setPendingWriterResponse(QString());
    // Answering drops the pending deepening prompt, so canGoDeeper stays false until another one
    // arrives.
    setLatestDeepeningPrompt(std::nullopt);
    if (m_mentorStore)
        m_mentorStore->appendTurn(*project, MentorTurn{InterviewSpeaker::writer, answer, turn->createdAt()});

    // The answer is already among the turns here, so a count of 1 means it is the first. Only that
    // answer, in ambiguous mode and with a prelude service, takes the prelude; otherwise the
    // mentor turn is requested directly.
    if (project->mode() == Mode::ambiguous && writerTurnCount() == 1 && m_services.discoveryPrelude)
        startModePrelude(*project, answer);
    else
        requestMentorTurn();
}

bool ConceptViewModel::canGoDeeper() const
{
    return m_phase.kind == PhaseKind::interviewing && m_turnState == TurnState::awaitingWriter &&
        m_latestDeepeningPrompt && depthSignal().level == DiscoveryDepthSignal::Level::shallow &&
        !showsTransitionCard();
}

void ConceptViewModel::goDeeper()
{
    if (!canGoDeeper())
        return;
    // Copied because the member is cleared before the stream starts. Each prompt can therefore be
    // used once, while a missing project leaves it available.
    const QString prompt = *m_latestDeepeningPrompt;
    Project *project = activeProject();
    if (!project)
        return;
    setLatestDeepeningPrompt(std::nullopt);
    startStream(*project, TurnKind::deepen, prompt);
}

bool ConceptViewModel::canRecenter() const
{
    // Needs at least one mentor turn, so an interview holding only the writer's words cannot be
    // recentred.
    return m_phase.kind == PhaseKind::interviewing && m_turnState == TurnState::awaitingWriter &&
        std::any_of(m_visibleTurns.begin(), m_visibleTurns.end(),
                    [](const InterviewTurn *turn) { return turn->speaker() == InterviewSpeaker::mentor; });
}

void ConceptViewModel::recenter()
{
    if (!canRecenter())
        return;
    Project *project = activeProject();
    if (!project)
        return;
    // No writer turn is added here, and an unsent answer stays in its field.
    startStream(*project, TurnKind::takeStock, std::nullopt);
}

} // namespace scrivet
