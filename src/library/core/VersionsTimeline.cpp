/*
 * Turns a project's drafts into what a version history shows. A prompt's live drafts are first
 * picked and ordered; that ordered list is then split into time buckets, each keeping the order it
 * was given. The comparison base, the note and the badge are worked out separately, starting from
 * a single draft. No state is held between calls, and the drafts handed back are the project's own
 * pointers.
 */
#include "library/core/VersionsTimeline.h"

#include "model/project/Draft.h"
#include "model/project/Project.h"

#include <algorithm>

namespace scrivet::VersionsTimeline {

QString label(TimeBucket bucket)
{
    switch (bucket) {
    case TimeBucket::today: return QStringLiteral("TODAY");
    case TimeBucket::yesterday: return QStringLiteral("YESTERDAY");
    case TimeBucket::thisWeek: return QStringLiteral("THIS WEEK");
    case TimeBucket::earlier: return QStringLiteral("EARLIER");
    }
    return {};
}

QList<Draft *> versions(const Project &project, const std::optional<QUuid> &promptID)
{
    QList<Draft *> found;
    for (Draft *draft : project.liveDrafts()) {
        if (draft->promptID() == promptID)
            found.append(draft);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Draft *a, const Draft *b) { return a->version() > b->version(); });
    return found;
}

TimeBucket timeBucket(const QDateTime &createdAt, const QDateTime &now, Qt::DayOfWeek firstDay, const QTimeZone &zone)
{
    const QDate day = createdAt.toTimeZone(zone).date();
    const QDate today = now.toTimeZone(zone).date();
    if (day == today)
        return TimeBucket::today;
    // Tested before the week: with weeks starting on Monday and today a Monday, Sunday's draft
    // lies before the week's start and would otherwise come out as earlier.
    if (day == today.addDays(-1))
        return TimeBucket::yesterday;
    if (createdAt < startOfWeek(now, firstDay, zone))
        return TimeBucket::earlier;
    // Also reached by a draft dated after today, since the test above cuts off the past alone.
    return TimeBucket::thisWeek;
}

QList<Section> sections(const QList<Draft *> &versions, const QDateTime &now, Qt::DayOfWeek firstDay,
                        const QTimeZone &zone)
{
    QList<Section> result{
        {TimeBucket::today, {}}, {TimeBucket::yesterday, {}}, {TimeBucket::thisWeek, {}}, {TimeBucket::earlier, {}}};
    // The bucket's enum value serves as the index, so the list above must hold the buckets in the
    // order TimeBucket declares them.
    for (Draft *draft : versions)
        result[static_cast<int>(timeBucket(draft->createdAt(), now, firstDay, zone))].versions.append(draft);
    result.removeIf([](const Section &section) { return section.versions.isEmpty(); });
    return result;
}

Draft *comparisonBase(const Project &project, const std::optional<QUuid> &promptID, const Draft &selected)
{
    // Version 5 with parent 2 is compared with 2; without a parent, with 4. Version 1 without a
    // parent gives 0 and so has no base.
    const qint64 n = selected.parentVersion().value_or(selected.version() - 1);
    if (n < 1)
        return nullptr;
    for (Draft *draft : project.liveDrafts()) {
        if (draft->promptID() == promptID && draft->version() == n)
            return draft;
    }
    return nullptr;
}

QString versionNote(const Draft &draft)
{
    if (const std::optional<QString> summary = draft.changeSummary(); summary && !summary->isEmpty())
        return *summary;
    return draft.versionDescription();
}

std::optional<QString> kindBadge(const Draft &draft)
{
    if (draft.finalizedAt())
        return QStringLiteral("FINAL");
    // A draft without a trigger counts as saveAsVersion, which like the other triggers not listed
    // here gets no badge.
    switch (draft.mintTrigger().value_or(MintTrigger::saveAsVersion)) {
    case MintTrigger::preCritiqueAuto: return QStringLiteral("CRITIQUE");
    case MintTrigger::postCritiqueEdits: return QStringLiteral("AFTER CRITIQUE");
    default: return std::nullopt;
    }
}

qsizetype wordCount(const QString &body)
{
    qsizetype count = 0;
    bool inWord = false;
    for (const QChar c : body) {
        const bool space = c.isSpace();
        // Counted where a word starts: "two  words" counts at t and at w, giving 2.
        if (!space && !inWord)
            ++count;
        inWord = !space;
    }
    return count;
}

QString metaWords(const QString &body)
{
    return QStringLiteral("%1 words").arg(wordCount(body));
}

QString destinationName(WorkspaceLocation location)
{
    switch (location) {
    case WorkspaceLocation::workshop: return QStringLiteral("Writing Room");
    case WorkspaceLocation::library: return QStringLiteral("Library");
    case WorkspaceLocation::trash: return QStringLiteral("Trash");
    case WorkspaceLocation::archive: return QStringLiteral("Archive");
    default: return QStringLiteral("Back");
    }
}

QString versionCount(qsizetype count)
{
    return QStringLiteral("%1 %2").arg(QString::number(count),
                                       count == 1 ? QStringLiteral("version") : QStringLiteral("versions"));
}

} // namespace scrivet::VersionsTimeline
