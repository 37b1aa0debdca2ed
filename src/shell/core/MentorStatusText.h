#pragma once

#include "workspace/MentorPresenceMode.h"
#include "workspace/MentorRoom.h"
#include "workspace/MentorStatusDigest.h"

#include <QColor>
#include <QFont>
#include <QString>

namespace scrivet {

class MentorPresenceController;
class Project;

// The words and colours the rail's presence button, the mentor status sheet
// and the mode pill share.
namespace MentorStatusText {

// "Listening", "Thinking", "Quiet".
QString modeLabel(MentorPresenceMode mode);
// "Discovery" for the concept room, else the room's name.
QString roomLabel(MentorRoom room);
QColor modeDotColor(MentorPresenceMode mode);
// The sheet's header line: "Thinking · Composition".
QString headerLine(const MentorStatusDigest &digest);
// "+ 5 more".
QString moreFactsLine(qint64 count);
// Whether the sheet shows only "Nothing carried yet — this is a fresh room.".
bool isFreshRoom(const MentorStatusDigest &digest);
inline const QString freshRoomLine = QStringLiteral("Nothing carried yet — this is a fresh room.");
// The last turn as the sheet shows it: between typographic quotes, on at
// most three lines of `width` at `font`; a longer turn is cut and ends in
// "…”".
QString lastTurnShown(const QString &turn, const QFont &font, qreal width);
// The presence button's tooltip: "Scrivet — Listening".
QString presenceTooltip(MentorPresenceMode mode);
// The mode pill's accessible name: "Scrivet is thinking".
QString pillAccessibleName(MentorPresenceMode mode);

// The digest for the active piece: its first mentor context, none created
// when it has none.
MentorStatusDigest digestFor(const MentorPresenceController &presence, const Project *activeProject);

} // namespace MentorStatusText

} // namespace scrivet
