#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace scrivet {

class Draft;
class Project;

// What the Trash says about its items. Pure functions.
namespace TrashWording {

// "Auto-removes in 12 days", "Auto-removes tomorrow", "Auto-removes today";
// none while automatic emptying is off or without a date.
std::optional<QString> countdownText(const std::optional<QDateTime> &deletedAt, const QDateTime &now, bool autoEmptyOn);
// The line under the lists.
QString autoCleanNotice(bool autoEmptyOn);
// "1 item", "3 items".
QString itemCount(qsizetype count);

// The piece's title or "Untitled"; its writing type ("Application" for none).
QString projectTitle(const Project &project);
QString projectSubtitle(const Project &project);
// "Full draft — The Lighthouse"; the kind alone without a titled piece.
QString draftTitle(const Draft &draft);
// "1 word", "250 words".
QString draftSubtitle(const Draft &draft);

// "project-" or "draft-" and the upper-case id.
QString deleteTargetID(bool isProject, const QUuid &id);

} // namespace TrashWording

} // namespace scrivet
