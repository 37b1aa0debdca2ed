#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>

// How dates, times and lists are worded on screen, in English. Times are
// worded in the given time zone, the writer's own by default.
namespace scrivet {

// A date relative to now, the largest whole unit first, in full English
// units: "12 seconds ago", "1 minute ago", "2 hours ago", "1 day ago",
// "3 weeks ago", "2 months ago", "1 year ago"; a date after now reads
// "in 2 hours".
QString fullRelativeDate(const QDateTime &date, const QDateTime &now);
// The same in abbreviated units: "12 sec. ago", "5 min. ago", "2 hr. ago",
// "1 day ago", "3 wk. ago", "2 mo. ago", "1 yr. ago"; after now "in 2 hr.".
QString abbreviatedRelativeDate(const QDateTime &date, const QDateTime &now);

// "Mar 5"
QString monthDayText(const QDateTime &at, const QTimeZone &zone = QTimeZone::systemTimeZone());
// "Dec 15, 2026"
QString monthDayYearText(const QDateTime &at, const QTimeZone &zone = QTimeZone::systemTimeZone());
// "Mar 4, 3:07 PM"
QString monthDayTimeText(const QDateTime &at, const QTimeZone &zone = QTimeZone::systemTimeZone());
// "March 2026": the month's full name and the year.
QString monthYearText(const QDate &date);

// The first day of the week in the writer's locale.
Qt::DayOfWeek systemFirstDayOfWeek();
// Midnight at the start of the day that holds `at` (the first moment of that
// day where midnight falls in a clock change).
QDateTime startOfDay(const QDateTime &at, const QTimeZone &zone = QTimeZone::systemTimeZone());
// The start of the first day of the week that holds `at`.
QDateTime startOfWeek(const QDateTime &at, Qt::DayOfWeek firstDay = systemFirstDayOfWeek(),
                      const QTimeZone &zone = QTimeZone::systemTimeZone());

// "a", "a and b", "a, b, and c"; nothing for no items.
QString joinedList(const QStringList &items);

} // namespace scrivet
