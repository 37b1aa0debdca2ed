/*
 * Works out what the discussion tab shows from the view model and the turn at the moment of the
 * call. Nothing is cached here, so a caller has to ask again after the model changes. Two
 * functions write: one takes a failed review phase back to building, the other clears a turn's
 * revision and then saves.
 */
#include "composition/core/DiscussionTabText.h"

#include "composition/core/CompositionMargin.h"
#include "composition/core/CompositionMargin_p.h"
#include "composition/core/CompositionViewModel.h"
#include "model/conversation/CompositionTurn.h"

namespace scrivet {

using ReviewPhase = CompositionViewModel::ReviewPhase;

DiscussionTabText::RevisionControl DiscussionTabText::revisionControl(const CompositionViewModel &model)
{
    const ReviewPhase &phase = model.reviewPhase();
    switch (phase.kind) {
    case ReviewPhase::Kind::building: {
        // While a proposal is open the control stays in place, disabled if another can't start.
        // With no proposal open and none possible, the default value, kind none, leaves the place
        // empty.
        const bool can = CompositionMargin::canStartDraftProposal(model);
        if (!can && !model.draftProposal())
            return {};
        return {RevisionControl::Kind::draftRevision, can, QStringLiteral("Draft a revision"),
                QStringLiteral("Scrivet says what it will draft \u2014 the highlighted passage, the section you've "
                               "been discussing, or the whole piece \u2014 and drafts once you confirm")};
    }
    case ReviewPhase::Kind::generating:
        return {RevisionControl::Kind::generating, false, QStringLiteral("Scrivet is revising the draft\u2026"), {}};
    case ReviewPhase::Kind::reviewing:
        return {RevisionControl::Kind::reviewRevision, true, QStringLiteral("Review revision"),
                QStringLiteral("Scrivet's revision is ready \u2014 review the per-paragraph changes")};
    case ReviewPhase::Kind::failed: return {RevisionControl::Kind::failed, true, phase.message, {}};
    }
    return {};
}

void DiscussionTabText::dismissReviewFailure(CompositionViewModel &model)
{
    // The phase may have moved on since the failure row was drawn; the check keeps a late click
    // from throwing away a pass that is generating or ready.
    if (model.reviewPhase().kind == ReviewPhase::Kind::failed)
        model.setReviewPhase(ReviewPhase::building());
}

bool DiscussionTabText::opensReviewSheet(bool wasReviewing, const CompositionViewModel &model)
{
    // The caller passes the state from before the change, so only the step into reviewing opens
    // the sheet, and a later refresh in the same phase doesn't reopen it.
    return !wasReviewing && model.reviewPhase() == ReviewPhase::reviewing() && model.reviewResult();
}

QString DiscussionTabText::writeWithMeToolTip(const CompositionViewModel &model)
{
    return CompositionMargin::writeWithMeEnabled(model) ? writeWithMeOn : writeWithMeOff;
}

bool DiscussionTabText::showsWriteWithMe(const CompositionViewModel &model)
{
    return !model.isStudentWork();
}

bool DiscussionTabText::showsPlaceholder(const CompositionViewModel &model)
{
    return model.pendingConversationMessage().isEmpty();
}

bool DiscussionTabText::fieldEnabled(const CompositionViewModel &model)
{
    return !model.conversationStreaming();
}

DiscussionTabText::ReturnKey DiscussionTabText::returnKey(const CompositionViewModel &model, bool shift, bool composing)
{
    // Composing is tested before Shift, so Shift+Return also stays with the input method.
    if (composing)
        return ReturnKey::ignore;
    if (shift)
        return ReturnKey::lineBreak;
    return CompositionMargin::canSendConversationMessage(model) ? ReturnKey::send : ReturnKey::lineBreak;
}

bool DiscussionTabText::isWriterTurn(const CompositionTurn &turn)
{
    return turn.speakerRaw() == QStringLiteral("writer");
}

QString DiscussionTabText::speakerLabel(const CompositionTurn &turn)
{
    return isWriterTurn(turn) ? QStringLiteral("YOU") : QStringLiteral("SCRIVET");
}

std::optional<QString> DiscussionTabText::quotedPassage(const CompositionTurn &turn)
{
    const std::optional<QString> excerpt = turn.quotedExcerpt();
    // An empty excerpt counts as none, so no empty quote block is drawn.
    if (!isWriterTurn(turn) || !excerpt || excerpt->isEmpty())
        return std::nullopt;
    return excerpt;
}

bool DiscussionTabText::showsRevision(const CompositionTurn &turn)
{
    return turn.proposedRevision() && !turn.proposedRevision()->isEmpty();
}

void DiscussionTabText::discardRevision(CompositionViewModel &model, CompositionTurn &turn)
{
    // Cleared before the save so that the save covers it.
    turn.proposedRevision.set(std::nullopt);
    detail::saveOrLog(model.modelContext(), "the discarded revision");
}

} // namespace scrivet
