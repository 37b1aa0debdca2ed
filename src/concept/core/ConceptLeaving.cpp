// The ways out of the Concept room: the transition card's rule, which ways
// are offered, and the hand-off to the next room.

#include "concept/core/ConceptViewModel.h"
#include "concept/core/ConceptViewModel_p.h"
#include "core/Text.h"
#include "discovery/PastedDraft.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "workspace/WorkspaceStore.h"

namespace scrivet {

namespace {

// A raw value that matches no known type goes to assembly, together with the two student types;
// the remaining types go to composition.
bool typeRoutesToAssembly(const Project &project)
{
    const std::optional<WritingType> type = enumFromRaw<WritingType>(project.writingTypeRaw());
    return !type || *type == WritingType::studentApplication || *type == WritingType::studentSchoolAssignment;
}

} // namespace

// Looks for a pasted draft among the writer's visible answers, in the order shown. The result is
// worked out on each call, so it follows the turns without needing to be reset.
std::optional<QString> ConceptViewModel::pastedDraft() const
{
    QStringList answers;
    for (const InterviewTurn *turn : m_visibleTurns) {
        if (turn->speaker() == InterviewSpeaker::writer)
            answers.append(turn->text());
    }
    return PastedDraft::latestPastedDraft(answers);
}

bool ConceptViewModel::routesToAssembly() const
{
    Project *project = activeProject();
    return project && typeRoutesToAssembly(*project);
}

// A draft alone is not enough: its visited phases must include composition, so one that has not
// been there is not offered for resuming.
bool ConceptViewModel::resumeDraftAvailable() const
{
    Project *project = activeProject();
    if (!project)
        return false;
    const Draft *draft = project->latestDraft(activePromptID());
    return draft && Draft::decodeVisitedPhases(draft->visitedPhasesRaw()).contains(scrivet::Phase::composition);
}

// Offered from the writer's first turn on, but withheld while a reply is streaming and when there
// is a draft to resume.
bool ConceptViewModel::showsMoveOnMenu() const
{
    return !resumeDraftAvailable() && writerTurnCount() >= 1 && m_turnState != TurnState::streamingMentor;
}

QString ConceptViewModel::redraftLabel() const
{
    return QStringLiteral("Re-draft from current Concept \u00b7 keeps v%1 in Versions")
        .arg(latestDraftVersion().value_or(1));
}

// The composition text counts before the stored draft's body, which is read only when there is no
// composition text. A text of exactly redraftWordLimit words still passes; one word more blocks.
// Without a draft nothing is blocked.
bool ConceptViewModel::redraftBlockedByLength() const
{
    if (!latestDraftVersion())
        return false;
    Project *project = activeProject();
    if (!project)
        return false;
    QString text;
    if (const std::optional<QString> composed = project->compositionText(activePromptID()))
        text = *composed;
    else if (const Draft *draft = project->latestDraft(activePromptID()))
        text = draft->body();
    return text::splitIntoWords(text).size() > redraftWordLimit;
}

// The interview is closed, and its transcript written, before the phase changes. The project
// decides between the two rooms.
void ConceptViewModel::headToNextRoom()
{
    closeInterview();
    Project *project = activeProject();
    if (!project)
        return;
    m_workspace->setActivePhase(typeRoutesToAssembly(*project) ? scrivet::Phase::assembly
                                                               : scrivet::Phase::composition);
}

void ConceptViewModel::bringMyDraft()
{
    // Taken before the interview is closed; with no draft to bring, the interview simply goes on.
    const std::optional<QString> draft = pastedDraft();
    if (!draft)
        return;
    closeInterview();
    if (m_workspace)
        m_workspace->requestCompositionOpening({CompositionOpening::WritersDraft{*draft}});
}

void ConceptViewModel::startOnEmptyPage()
{
    closeInterview();
    if (m_workspace)
        m_workspace->requestCompositionOpening({CompositionOpening::EmptyPage{}});
}

// Remembers the writer's turn count at which the card was dismissed. Dismissed at 6, a second call
// at 6 changes nothing and emits no signal, while one at 7 is recorded anew.
void ConceptViewModel::keepTalking()
{
    const qint64 count = writerTurnCount();
    if (m_transitionDismissedAtTurn == count)
        return;
    m_transitionDismissedAtTurn = count;
    emit transitionChanged();
}

void ConceptViewModel::redraftFromConcept()
{
    // Tested before closing, so a refused re-draft leaves a running reply and the interview as
    // they were.
    if (!latestDraftVersion() || redraftBlockedByLength())
        return;
    closeInterview();
    if (m_workspace)
        m_workspace->requestReDraft();
}

// Unlike the other ways out, this does not close the interview: no reply is cancelled and no
// transcript is written.
void ConceptViewModel::resumeDraft()
{
    if (m_workspace)
        m_workspace->setActivePhase(scrivet::Phase::composition);
}

} // namespace scrivet
