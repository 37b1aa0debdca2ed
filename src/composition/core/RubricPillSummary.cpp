/*
 * Condenses a rubric standing into a short row of segments with a tool tip, and words the panel
 * that goes with it. of() tallies the entries in one pass, then adds the segments in a fixed
 * order: title, meeting, low, off the scale, unrated, earlier draft. The title has to stay first,
 * because accessibilityLabel() takes the first segment as the heading and joins the rest.
 * cellIsLow() relies on the same placement call as the tally, so marked cells and low counts agree
 * when given the same levels.
 */
#include "composition/core/RubricPillSummary.h"

namespace scrivet {

using Placement = RubricStanding::Entry::Placement;

RubricPillSummary RubricPillSummary::of(const RubricStanding &standing, const QString &title)
{
    RubricPillSummary summary;
    summary.segments.append({title, false});
    const qsizetype count = qsizetype(standing.entries.size());
    // Returns before the tally, since there are no levels to count: the pill gives the rubric's
    // size instead, "1 criterion" or "5 criteria".
    if (standing.freshness == RubricStanding::Freshness::noReading) {
        summary.segments.append(
            {QString::number(count) + (count == 1 ? QStringLiteral(" criterion") : QStringLiteral(" criteria")),
             false});
        summary.toolTip = QStringLiteral("Run a reading to estimate where the paper stands on each criterion.");
        return summary;
    }
    qsizetype meeting = 0;
    qsizetype unrated = 0;
    // One zero for each listed level, at the same index as in standing.levels. The parentheses
    // matter: braces would make a list of two numbers, the size and 0.
    QList<qsizetype> lowByLevel(standing.levels.size(), 0);
    // Levels the scale does not list, as the reading wrote them (and the
    // cells show them), in the order they first come.
    QStringList offScale;
    QList<qsizetype> offScaleCounts;
    for (const RubricStanding::Entry &entry : standing.entries) {
        // Empty when there is no estimate; only the low and off-scale cases below use it.
        const QString level = entry.estimatedLevel().value_or(QString());
        switch (entry.placement(standing.levels)) {
        case Placement::unrated: ++unrated; break;
        case Placement::meets: ++meeting; break;
        case Placement::low: {
            // Counted under the listed level it matches, however it is spelled.
            const std::optional<QString> listed = CritiqueRubricLine::matchLevel(level, standing.levels);
            // The match is turned into an index into lowByLevel. It is -1 when nothing matches,
            // which must not be used as an index.
            const qsizetype at = listed ? standing.levels.indexOf(*listed) : -1;
            if (at >= 0)
                ++lowByLevel[at];
            break;
        }
        case Placement::offScale: {
            // Compared exactly, so "Good" and "good" become two segments. offScale and
            // offScaleCounts run in parallel: a new level must be appended to both, or the counts
            // shift to the wrong names.
            const qsizetype at = offScale.indexOf(level);
            if (at >= 0) {
                ++offScaleCounts[at];
            } else {
                offScale.append(level);
                offScaleCounts.append(1);
            }
            break;
        }
        }
    }
    // Counts of zero get no segment. Three entries that meet, two low at "Beginning" and one
    // unrated give "3 meet", "2 Beginning", "1 unrated" after the title.
    if (meeting > 0)
        summary.segments.append({QString::number(meeting) + QStringLiteral(" meet"), false});
    // Going through the scale rather than the entries puts the low levels in the rubric's own
    // order, whichever was met first.
    for (qsizetype i = 0; i < standing.levels.size(); ++i) {
        if (lowByLevel.at(i) > 0)
            summary.segments.append({QString::number(lowByLevel.at(i)) + u' ' + standing.levels.at(i), true});
    }
    for (qsizetype i = 0; i < offScale.size(); ++i)
        summary.segments.append({QString::number(offScaleCounts.at(i)) + u' ' + offScale.at(i), false});
    if (unrated > 0)
        summary.segments.append({QString::number(unrated) + QStringLiteral(" unrated"), false});
    const bool earlier = standing.freshness == RubricStanding::Freshness::earlierDraft;
    if (earlier)
        summary.segments.append({QStringLiteral("earlier draft"), false});
    QStringList tip{QStringLiteral("Where the paper stands on each criterion, from the newest reading.")};
    if (earlier)
        tip.append(QStringLiteral("That reading was of an earlier draft."));
    // Explains the segments and cells whose level is not on the scale, so it is added only when
    // there is one.
    if (!offScale.isEmpty())
        tip.append(QStringLiteral("Levels the rubric doesn't list are shown as the reading gave them."));
    tip.append(QStringLiteral("Click to see each level."));
    summary.toolTip = tip.join(u' ');
    return summary;
}

QString RubricPillSummary::toolTipWhen(bool expanded, const QString &title) const
{
    return expanded ? QStringLiteral("Hide the ") + title.toLower() : toolTip;
}

QString RubricPillSummary::accessibilityLabel() const
{
    // A default-built summary has no segments, and first() must not be called on an empty list.
    if (segments.isEmpty())
        return {};
    QStringList rest;
    for (qsizetype i = 1; i < segments.size(); ++i)
        rest.append(segments.at(i).text);
    return segments.first().text + QStringLiteral(": ") + rest.join(QStringLiteral(", "));
}

QString RubricPillSummary::accessibilityHint(bool expanded)
{
    return expanded ? QStringLiteral("Collapses the criteria") : QStringLiteral("Shows each criterion's level");
}

std::optional<QString> RubricPillSummary::footerNote(RubricStanding::Freshness freshness)
{
    switch (freshness) {
    case RubricStanding::Freshness::noReading: return QStringLiteral("Run a reading to see where you stand");
    case RubricStanding::Freshness::earlierDraft: return QStringLiteral("From an earlier draft");
    case RubricStanding::Freshness::current: return std::nullopt;
    }
    // Every named value has returned above; this covers a value outside the enum.
    return std::nullopt;
}

QString RubricPillSummary::openPanelLabel(const QString &title)
{
    return QStringLiteral("Open in ") + title + QStringLiteral(" panel");
}

QString RubricPillSummary::openPanelToolTip(const QString &title)
{
    return QStringLiteral("Show the ") + title.toLower() + QStringLiteral(" in the margin");
}

QString RubricPillSummary::panelAccessibilityLabel(const QString &title)
{
    return title + QStringLiteral(": where the paper stands");
}

QString RubricPillSummary::cellLevel(const RubricStanding::Entry &entry)
{
    return entry.estimatedLevel().value_or(QStringLiteral("\u2013"));
}

bool RubricPillSummary::cellIsLow(const RubricStanding::Entry &entry, const QStringList &levels)
{
    return entry.placement(levels) == Placement::low;
}

QString RubricPillSummary::cellAccessibilityLabel(const RubricStanding::Entry &entry)
{
    const std::optional<QString> level = entry.estimatedLevel();
    // A missing level is put into words here, where cellLevel() shows only a dash.
    return entry.criterion.name + QStringLiteral(", ") +
        (level ? QStringLiteral("estimated ") + *level : QStringLiteral("no level yet"));
}

double RubricPillSummary::cellOpacity(RubricStanding::Freshness freshness)
{
    return freshness == RubricStanding::Freshness::earlierDraft ? 0.65 : 1.0;
}

QList<std::pair<int, std::optional<int>>> RubricPillSummary::gridRows(int entryCount)
{
    QList<std::pair<int, std::optional<int>>> rows;
    // Rounded up, so the left column takes the odd entry. Five entries give half 3 and the rows
    // (0, 3), (1, 4), (2, none); four give (0, 2), (1, 3); zero gives no rows.
    const int half = (entryCount + 1) / 2;
    for (int r = 0; r < half; ++r)
        rows.append({r, r + half < entryCount ? std::optional(r + half) : std::nullopt});
    return rows;
}

} // namespace scrivet
