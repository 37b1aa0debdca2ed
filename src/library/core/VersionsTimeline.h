#pragma once

#include "design/core/DateWording.h"
#include "workspace/WorkspaceLocation.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QUuid>
#include <optional>

namespace scrivet {

class Draft;
class Project;

// The versions screen's decisions over a piece's drafts of one prompt: which
// versions, their buckets, the base each is compared with, their notes and
// badges. Pure functions of the records and the time given.
namespace VersionsTimeline {

enum class TimeBucket { today, yesterday, thisWeek, earlier };

struct Section {
    TimeBucket bucket;
    QList<Draft *> versions;
};

// "TODAY", "YESTERDAY", "THIS WEEK", "EARLIER".
QString label(TimeBucket bucket);

// The live drafts of the prompt (none: drafts without a prompt), highest
// version first; equal numbers keep their stored order.
QList<Draft *> versions(const Project &project, const std::optional<QUuid> &promptID);

// Today, yesterday (also across the start of the week), this week, earlier.
TimeBucket timeBucket(const QDateTime &createdAt, const QDateTime &now, Qt::DayOfWeek firstDay = systemFirstDayOfWeek(),
                      const QTimeZone &zone = QTimeZone::systemTimeZone());
// The non-empty buckets in order, each keeping the list's order.
QList<Section> sections(const QList<Draft *> &versions, const QDateTime &now,
                        Qt::DayOfWeek firstDay = systemFirstDayOfWeek(),
                        const QTimeZone &zone = QTimeZone::systemTimeZone());

// The live draft of the same prompt numbered parentVersion (else one below
// the selected one), first in stored order; none below 1 or when it is gone.
Draft *comparisonBase(const Project &project, const std::optional<QUuid> &promptID, const Draft &selected);

// A non-empty summary as stored, else the trigger's note, else "Initial
// draft." for version 1 and "Snapshot taken." for later ones.
QString versionNote(const Draft &draft);
// "FINAL", "CRITIQUE", "AFTER CRITIQUE" or none.
std::optional<QString> kindBadge(const Draft &draft);
// Runs of characters that are not white space.
qsizetype wordCount(const QString &body);
// "3 words": the same wording for one.
QString metaWords(const QString &body);

// "Writing Room", "Library", "Trash", "Archive", else "Back".
QString destinationName(WorkspaceLocation location);
// "1 version", "3 versions".
QString versionCount(qsizetype count);

} // namespace VersionsTimeline

} // namespace scrivet
