/*
 * Copies the view model's interview turns into plain values, one for one and in the same order, so
 * a view can compare two transcripts.
 */
#include "composition/core/DiscoveryTabText.h"

#include "composition/core/CompositionViewModel.h"
#include "model/conversation/InterviewTurn.h"

namespace scrivet {

QString DiscoveryTabText::emptyText()
{
    return QStringLiteral("No discovery turns yet.");
}

DiscoveryTabText::Turn DiscoveryTabText::turn(const InterviewTurn &turn)
{
    // A speaker other than the mentor is labelled YOU, without a check for who it is.
    const bool mentor = turn.speaker() == InterviewSpeaker::mentor;
    return {turn.id(), (mentor ? QStringLiteral("Scrivet") : QStringLiteral("You")).toUpper(), mentor, turn.text()};
}

QList<DiscoveryTabText::Turn> DiscoveryTabText::turns(const CompositionViewModel &model)
{
    QList<Turn> list;
    list.reserve(model.discoveryTurns().size());
    for (const InterviewTurn *entry : model.discoveryTurns())
        list.append(turn(*entry));
    return list;
}

} // namespace scrivet
