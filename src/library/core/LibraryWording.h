#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace scrivet {

class Project;

// What the library, the hero card and the archive say about a piece. Pure
// functions of the stored records and the time given.
namespace LibraryWording {

// "Untitled" for an empty title; any other title (spaces too) as it is.
QString displayTitle(const QString &title);

// The piece's status in one sentence, from the newest live draft's latest
// whole-paper critique when it has findings, else from the phase; none when
// there is nothing to say.
std::optional<QString> pieceStatusLine(const Project &project);

// "READY" for student kinds and unknown kinds, "FINAL" for the others.
QString finalBadgeLabel(const Project &project);
// "Marked final on Mar 5. Editing the text moves it back to Revising."
QString finalBadgeHelp(const Project &project, const QTimeZone &zone = QTimeZone::systemTimeZone());

// The writing type, "v" and the version of the newest prompt-less draft when
// there is one, and the age: abbreviated for the rows, full for the hero card.
QString pieceMetaLine(const Project &project, const QDateTime &now, bool abbreviatedAge);

// "Cover Letter · Archived 3 days ago".
QString archiveMetaLine(const Project &project, const QDateTime &now);
// "1 piece", "4 pieces".
QString pieceCount(qsizetype count);

// "7 pieces · 2 in progress · 1 final".
QString footerSummary(qsizetype pieces, qsizetype inProgress, qsizetype finals);

// The sentence under "A quiet room.": the first piece is still to come, or,
// when earlier pieces sit in the Archive or the Trash, the next one.
QString emptyLibraryInvitation(bool piecesSetAside);

// The sentence under "No matches.", quoting the query as stored.
QString noMatchMessage(const QString &debouncedQuery, bool tagFilterSet);

} // namespace LibraryWording

} // namespace scrivet
