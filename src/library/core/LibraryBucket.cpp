/*
 * Sorts pieces into time buckets by their updatedAt and gives each bucket an id and a heading.
 * group works out the boundaries once in the given zone, passes over the pieces once, then emits
 * the filled buckets. Kind carries the span, with year and month where needed, from which id and
 * title build their text.
 */
#include "library/core/LibraryBucket.h"

#include "model/project/Project.h"

#include <algorithm>
#include <map>

namespace scrivet {

QString LibraryBucket::Kind::id() const
{
    switch (span) {
    // The month is not padded, so ids do not sort by time as text: "2025-10" comes before
    // "2025-3".
    case Span::month: return QStringLiteral("%1-%2").arg(year).arg(month);
    case Span::thisWeek: return QStringLiteral("this-week");
    case Span::lastWeek: return QStringLiteral("last-week");
    case Span::earlierThisMonth: return QStringLiteral("earlier-this-month");
    }
    return {};
}

QString LibraryBucket::Kind::title() const
{
    switch (span) {
    case Span::month: {
        // A month kind left at its default month 0 makes no valid date, and the heading then falls
        // back to the current month.
        const QDate first(year, month, 1);
        return monthYearText(first.isValid() ? first : QDate::currentDate());
    }
    case Span::thisWeek: return QStringLiteral("This week");
    case Span::lastWeek: return QStringLiteral("Last week");
    case Span::earlierThisMonth: return QStringLiteral("Earlier this month");
    }
    return {};
}

QList<LibraryBucket> LibraryBucket::group(const QList<Project *> &projects, const QDateTime &now,
                                          Qt::DayOfWeek firstDay, const QTimeZone &zone)
{
    const QDateTime thisWeekStart = startOfWeek(now, firstDay, zone);
    // Steps back seven calendar days, not 168 hours, so a clock change within the week still
    // leaves the boundary at the start of a local day.
    const QDateTime lastWeekStart = thisWeekStart.toTimeZone(zone).date().addDays(-7).startOfDay(zone);
    const QDate today = now.toTimeZone(zone).date();
    const QDateTime monthStart = QDate(today.year(), today.month(), 1).startOfDay(zone);

    LibraryBucket thisWeek{{Kind::Span::thisWeek}, {}};
    LibraryBucket lastWeek{{Kind::Span::lastWeek}, {}};
    LibraryBucket earlier{{Kind::Span::earlierThisMonth}, {}};
    // Newest month first.
    std::map<std::pair<int, int>, LibraryBucket, std::greater<>> months;
    for (Project *project : projects) {
        const QDateTime d = project->updatedAt();
        // The tests run from latest to earliest boundary, and the week wins over the month. With
        // now on Wednesday 3 April 2024 and weeks from Monday, a piece of 28 March is in last
        // week, not in March 2024.
        if (d >= thisWeekStart) {
            thisWeek.projects.append(project);
        } else if (d >= lastWeekStart) {
            lastWeek.projects.append(project);
        } else if (d >= monthStart) {
            earlier.projects.append(project);
        } else {
            const QDate date = d.toTimeZone(zone).date();
            const std::pair key{date.year(), date.month()};
            // A new bucket starts with the default kind, this week, so the first piece of a month
            // has to set the kind.
            auto [at, inserted] = months.try_emplace(key);
            if (inserted)
                at->second.kind = Kind{Kind::Span::month, key.first, key.second};
            at->second.projects.append(project);
        }
    }
    QList<LibraryBucket> buckets;
    for (LibraryBucket *bucket : {&thisWeek, &lastWeek, &earlier}) {
        if (!bucket->projects.isEmpty())
            buckets.append(std::move(*bucket));
    }
    for (auto &[key, bucket] : months)
        buckets.append(std::move(bucket));
    return buckets;
}

} // namespace scrivet
