/*
 * Stores the writer's note on a finding or a confirmation, both through the same trimming rule, so
 * that a blank note is set as none.
 */
#include "composition/core/CompositionMargin.h"
#include "composition/core/FeedbackCardText.h"
#include "model/critique/CritiqueConfirmation.h"
#include "model/critique/CritiqueFinding.h"

namespace scrivet {

void CompositionMargin::keepFindingNote(CritiqueFinding &finding, const QString &text)
{
    finding.writerNote.set(FeedbackCardText::keptNote(text));
}

void CompositionMargin::keepConfirmationNote(CritiqueConfirmation &confirmation, const QString &text)
{
    confirmation.writerNote.set(FeedbackCardText::keptNote(text));
}

} // namespace scrivet
