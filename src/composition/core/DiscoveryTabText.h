#pragma once

#include <QList>
#include <QString>
#include <QUuid>

namespace scrivet {

class CompositionViewModel;
class InterviewTurn;

// The margin's discovery tab: the piece's discovery interview replayed as
// a compact transcript, one entry per turn in interview order. Reads the
// view model only.
namespace DiscoveryTabText {

// "No discovery turns yet."
QString emptyText();

struct Turn {
    QUuid id;
    // "SCRIVET" for the mentor, "YOU" for the writer.
    QString speaker;
    bool isMentor = false;
    QString text;
    friend bool operator==(const Turn &, const Turn &) = default;
};

Turn turn(const InterviewTurn &turn);
// The view model's discovery turns, in their order.
QList<Turn> turns(const CompositionViewModel &model);

} // namespace DiscoveryTabText

} // namespace scrivet
