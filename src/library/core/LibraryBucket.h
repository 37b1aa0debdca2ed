#pragma once

#include "design/core/DateWording.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

namespace scrivet {

class Project;

// One time bucket of the library's piece list: this week, last week, earlier
// this month, or one earlier month. Never empty.
struct LibraryBucket {
    struct Kind {
        enum class Span { month, thisWeek, lastWeek, earlierThisMonth };
        Span span = Span::thisWeek;
        int year = 0; // month only
        int month = 0; // month only, 1 to 12

        // "2025-3", "this-week", "last-week", "earlier-this-month".
        QString id() const;
        // "March 2025", "This week", "Last week", "Earlier this month".
        QString title() const;
        friend bool operator==(const Kind &, const Kind &) = default;
    };

    Kind kind;
    QList<Project *> projects;

    QString id() const { return kind.id(); }

    // Groups the pieces by updatedAt against `now`, in the writer's week
    // (its first day given) and time zone: this week, last week, earlier this
    // month, then earlier months newest first; each bucket keeps the input
    // order. A date on a boundary belongs to the later bucket; a date after
    // now is this week.
    static QList<LibraryBucket> group(const QList<Project *> &projects, const QDateTime &now,
                                      Qt::DayOfWeek firstDay = systemFirstDayOfWeek(),
                                      const QTimeZone &zone = QTimeZone::systemTimeZone());
};

} // namespace scrivet
