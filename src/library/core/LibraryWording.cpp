/*
 * Turns a piece's records, and counts from the caller, into the short texts shown in the library
 * and the archive. The meta lines and the footer gather their parts in a list and join them with
 * the same dot, so a part left out leaves no stray separator. The status line tries the critique
 * of the newest draft first and the project's phase after it. Nothing is stored between calls, so
 * the functions need no order.
 */
#include "library/core/LibraryWording.h"

#include "design/core/DateWording.h"
#include "model/conversation/InterviewTurn.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/CritiqueResult.h"
#include "model/critique/ReviewNote.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "model/project/WritingType.h"

#include <algorithm>

namespace scrivet::LibraryWording {

namespace {

const QString dot = QStringLiteral(" \u00B7 ");

// Adds a plain "s" for each count but 1, zero included, so it suits only words with a regular
// plural, such as "finding" or "review note".
QString plural(qint64 n, const QString &word)
{
    return n == 1 ? word : word + QLatin1Char('s');
}

// A raw value that names no kind counts as the first, an application.
WritingType writingTypeOf(const Project &project)
{
    return enumFromRaw<WritingType>(project.writingTypeRaw()).value_or(WritingType::studentApplication);
}

} // namespace

QString displayTitle(const QString &title)
{
    // A null QString also counts as empty, so callers without a title can pass a default one.
    return title.isEmpty() ? QStringLiteral("Untitled") : title;
}

std::optional<QString> pieceStatusLine(const Project &project)
{
    QList<Draft *> drafts = project.liveDrafts();
    // Puts the highest version first. The sort is stable, so drafts that share a version keep the
    // order liveDrafts gave them.
    std::stable_sort(drafts.begin(), drafts.end(),
                     [](const Draft *a, const Draft *b) { return a->version() > b->version(); });
    if (!drafts.isEmpty()) {
        // Only the first draft is asked. If version 3 has no critique, one on version 2 is not
        // used, and the phase decides below.
        if (const CritiqueResult *critique = drafts.first()->latestWholePaperCritique()) {
            const QList<CritiqueFinding *> findings = critique->findings();
            const qint64 n = findings.size();
            if (n > 0) {
                // A finding counts as addressed once it has a dismissedAt date.
                const qint64 a = std::count_if(findings.begin(), findings.end(),
                                               [](const CritiqueFinding *f) { return f->dismissedAt().has_value(); });
                if (a == n)
                    return QStringLiteral("Critique complete \u00B7 all %1 %2 addressed.")
                        .arg(QString::number(a), plural(a, QStringLiteral("finding")));
                if (a == 0)
                    return QStringLiteral("Critique returned \u00B7 %1 %2 open.")
                        .arg(QString::number(n), plural(n, QStringLiteral("finding")));
                // Here a lies strictly between 0 and n, so n is at least 2 and the fixed plural
                // fits: 2 dismissed out of 5 gives "addressed 2 of 5 findings".
                return QStringLiteral("After critique: addressed %1 of %2 findings.")
                    .arg(QString::number(a), QString::number(n));
            }
        }
    }
    // Also reached when the critique has no findings. Composition and assembly return from inside
    // the switch; discovery leaves it for the count of turns below.
    switch (project.currentPhase()) {
    case Phase::composition: {
        const qint64 r = project.reviewNotes.size();
        if (r == 0)
            return std::nullopt;
        return QStringLiteral("Drafting \u00B7 %1 %2 pending.")
            .arg(QString::number(r), plural(r, QStringLiteral("review note")));
    }
    case Phase::assembly: return std::nullopt;
    case Phase::discovery: break;
    }
    const QList<InterviewTurn *> turns = project.interviewTurns();
    // Only the writer's own turns count as responses, so a conversation with turns from the other
    // side alone still reads as just opening.
    const qint64 w = std::count_if(turns.begin(), turns.end(), [](const InterviewTurn *turn) {
        return turn->speaker() == InterviewSpeaker::writer;
    });
    if (w == 0)
        return QStringLiteral("Just opening the conversation.");
    if (w == 1)
        return QStringLiteral("In discovery \u00B7 1 response so far.");
    return QStringLiteral("In discovery \u00B7 %1 responses so far.").arg(w);
}

QString finalBadgeLabel(const Project &project)
{
    // Keeps the optional instead of using writingTypeOf, and tests it for a value before
    // isStudentKind reads it.
    const std::optional<WritingType> type = enumFromRaw<WritingType>(project.writingTypeRaw());
    return !type || isStudentKind(*type) ? QStringLiteral("READY") : QStringLiteral("FINAL");
}

QString finalBadgeHelp(const Project &project, const QTimeZone &zone)
{
    QString help = QStringLiteral("Marked final");
    if (const std::optional<QDateTime> date = project.finalDate())
        help += QStringLiteral(" on ") + monthDayText(*date, zone);
    // Without a final date the text runs straight on as "Marked final. Editing the text moves it
    // back to Revising."
    return help + QStringLiteral(". Editing the text moves it back to Revising.");
}

QString pieceMetaLine(const Project &project, const QDateTime &now, bool abbreviatedAge)
{
    QStringList parts{displayName(writingTypeOf(project))};
    if (const Draft *draft = project.latestDraft(std::nullopt))
        parts.append(QStringLiteral("v%1").arg(draft->version()));
    // Both forms measure the age from updatedAt to the now passed in, so rows built with one now
    // agree with each other.
    parts.append(abbreviatedAge ? abbreviatedRelativeDate(project.updatedAt(), now)
                                : fullRelativeDate(project.updatedAt(), now));
    return parts.join(dot);
}

QString archiveMetaLine(const Project &project, const QDateTime &now)
{
    QStringList parts{displayName(writingTypeOf(project))};
    // Without an archive date the line is the writing type alone.
    if (const std::optional<QDateTime> archived = project.archivedAt())
        parts.append(QStringLiteral("Archived ") + fullRelativeDate(*archived, now));
    return parts.join(dot);
}

QString pieceCount(qsizetype count)
{
    return QStringLiteral("%1 %2").arg(QString::number(count), plural(count, QStringLiteral("piece")));
}

QString footerSummary(qsizetype pieces, qsizetype inProgress, qsizetype finals)
{
    QStringList parts{pieceCount(pieces)};
    if (inProgress > 0)
        parts.append(QStringLiteral("%1 in progress").arg(inProgress));
    if (finals > 0)
        parts.append(QStringLiteral("%1 final").arg(finals));
    return parts.join(dot);
}

QString emptyLibraryInvitation(bool piecesSetAside)
{
    return QStringLiteral("Scrivet is here when you are. Your %1 piece will land on this desk and stay close \u2014 "
                          "drafts and versions, the slow arc of revision.")
        .arg(piecesSetAside ? QStringLiteral("next") : QStringLiteral("first"));
}

QString noMatchMessage(const QString &debouncedQuery, bool tagFilterSet)
{
    // With no query the tag filter is taken as the reason for the empty list, whatever
    // tagFilterSet says.
    if (debouncedQuery.isEmpty())
        return QStringLiteral("No pieces match the current tag filter.");
    // The query goes in through a single arg call, so a "%1" typed by the writer stays as typed.
    if (tagFilterSet)
        return QStringLiteral("No pieces match \"%1\" with the current tag filter.").arg(debouncedQuery);
    return QStringLiteral("No pieces match \"%1\".").arg(debouncedQuery);
}

} // namespace scrivet::LibraryWording
