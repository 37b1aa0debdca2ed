// The room's model work belongs to the piece, not to the room: the
// workspace's piece work follows it to its end and it lands in the piece's
// records whatever is shown by then. The room only starts it and shows what
// the store holds: what landed, a running indicator while it still runs, and
// the failure it ended with while no room showed it.

#include "composition/core/CompositionMargin_p.h"
#include "composition/core/CompositionViewModel.h"
#include "composition/core/CompositionViewModel_p.h"

#include "critique/engine/CritiqueReadingWork.h"
#include "model/conversation/CompositionTurn.h"
#include "model/critique/ReviewResult.h"
#include "model/project/Project.h"
#include "workspace/PieceModelWork.h"
#include "workspace/WorkspaceStore.h"

#include <algorithm>

namespace scrivet {

void CompositionViewModel::pieceWorkEnded(const QUuid &projectID, const QString &kind)
{
    Project *project = activeProject();
    if (!project || project->id() != projectID)
        return;
    const std::optional<QUuid> promptID = activePromptID();
    const auto is = [&](QLatin1StringView work) { return kind == pieceWorkKind(work, promptID); };
    if (is(detail::inlineCritiqueWork) || is(detail::passageFeedbackWork) ||
        kind == pieceWorkKind(critiqueReadingWork, promptID)) {
        reloadCritiqueFeedback(*project);
        refreshFlaggedParagraphs(*project);
    } else if (is(detail::ambientRemarkWork) || is(detail::handoffWork)) {
        QList<CompositionTurn *> turns = detail::ofPrompt(project->compositionTurns(), promptID);
        std::stable_sort(turns.begin(), turns.end(), [](const CompositionTurn *a, const CompositionTurn *b) {
            return a->orderIndex() < b->orderIndex();
        });
        const qsizetype arrived = turns.size() - conversationTurns().size();
        setConversationTurns(turns);
        if (is(detail::ambientRemarkWork) && arrived > 0 && m_marginTab != MarginTab::discussion)
            setUnreadAmbientCount(unreadAmbientCount() + int(arrived));
    } else if (is(detail::reviewWork)) {
        QList<ReviewResult *> results = detail::ofPrompt(project->reviewResults(), promptID);
        std::stable_sort(results.begin(), results.end(),
                         [](const ReviewResult *a, const ReviewResult *b) { return a->createdAt() > b->createdAt(); });
        setReviewResult(results.isEmpty() ? nullptr : results.first());
        setReviewPhase(reviewResult() ? ReviewPhase::reviewing() : ReviewPhase::building());
    }
    // Work of another prompt ended too: the running indicators follow.
    showPieceWork(*project);
}

void CompositionViewModel::showPieceWork(const Project &project)
{
    if (!m_workspace)
        return;
    PieceModelWork &work = m_workspace->pieceWork();
    const std::optional<QUuid> promptID = activePromptID();
    const auto running = [&](QLatin1StringView kind) {
        return work.isRunning(project.id(), pieceWorkKind(kind, promptID));
    };
    const auto notice = [&](QLatin1StringView kind) {
        return work.takeNotice(project.id(), pieceWorkKind(kind, promptID));
    };

    if (const std::optional<QString> failure = notice(detail::inlineCritiqueWork))
        setInlineCritiqueError(failure);
    setInlineCritiqueStreaming(inlineCritiqueTask() || running(detail::inlineCritiqueWork));
    setCritiqueRoomReading(work.isRunning(project.id(), pieceWorkKind(critiqueReadingWork, promptID)));

    if (const std::optional<QString> failure = notice(detail::passageFeedbackWork))
        setLastPassageFeedbackError(failure);
    const bool reading = passageFeedbackTask() || running(detail::passageFeedbackWork);
    setPassageFeedbackStreaming(reading);
    if (!reading)
        setStreamingPassagePreview(std::nullopt);

    if (const std::optional<QString> failure = notice(detail::reviewWork))
        setReviewPhase(ReviewPhase::failed(*failure));
    else if (reviewTask() || running(detail::reviewWork))
        setReviewPhase(ReviewPhase::generating());
}

} // namespace scrivet
