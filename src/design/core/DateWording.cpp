/*
 * Words moments in English as relative phrases, calendar dates and lists, and finds where days and
 * weeks start. Relative wording puts the two moments in order, picks the largest whole unit
 * between them and names it in full or abbreviated form. Calendar wording converts to the given
 * zone before it formats.
 */
#include "design/core/DateWording.h"

#include <QLocale>

namespace scrivet {

namespace {

// Whole calendar months from `from` to `to` (to >= from), counting a month
// only once its day and time have been reached.
qint64 wholeMonths(const QDateTime &from, const QDateTime &to)
{
    const QDate a = from.date();
    const QDate b = to.date();
    // The calendar difference can be one too high. From 31 January to 1 March it is 2, but adding
    // two months gives 31 March, which is later, so the count drops to 1.
    qint64 months = (b.year() - a.year()) * 12 + (b.month() - a.month());
    if (months > 0 && from.addMonths(static_cast<int>(months)) > to)
        --months;
    return months;
}

enum class Unit { second, minute, hour, day, week, month, year };

struct Amount {
    qint64 count;
    Unit unit;
};

// The largest whole unit between the two moments, in either order.
Amount largestWholeUnit(const QDateTime &from, const QDateTime &to)
{
    const qint64 seconds = from.secsTo(to);
    const qint64 months = wholeMonths(from, to);
    // Months and years come first because they follow the calendar, while the smaller units are
    // fixed numbers of seconds. Divisions drop the remainder: 14 months is 1 year, and 1 to 31
    // January, 30 days but no whole month, is 4 weeks.
    if (months >= 12)
        return {months / 12, Unit::year};
    if (months >= 1)
        return {months, Unit::month};
    const qint64 days = seconds / 86400;
    if (days >= 7)
        return {days / 7, Unit::week};
    if (days >= 1)
        return {days, Unit::day};
    if (seconds >= 3600)
        return {seconds / 3600, Unit::hour};
    if (seconds >= 60)
        return {seconds / 60, Unit::minute};
    return {seconds, Unit::second};
}

QString fullUnit(const Amount &amount)
{
    // Zero takes the plural, as in "0 seconds".
    const bool one = amount.count == 1;
    switch (amount.unit) {
    case Unit::second: return one ? QStringLiteral("second") : QStringLiteral("seconds");
    case Unit::minute: return one ? QStringLiteral("minute") : QStringLiteral("minutes");
    case Unit::hour: return one ? QStringLiteral("hour") : QStringLiteral("hours");
    case Unit::day: return one ? QStringLiteral("day") : QStringLiteral("days");
    case Unit::week: return one ? QStringLiteral("week") : QStringLiteral("weeks");
    case Unit::month: return one ? QStringLiteral("month") : QStringLiteral("months");
    case Unit::year: return one ? QStringLiteral("year") : QStringLiteral("years");
    }
    return {};
}

QString abbreviatedUnit(const Amount &amount)
{
    switch (amount.unit) {
    case Unit::second: return QStringLiteral("sec.");
    case Unit::minute: return QStringLiteral("min.");
    case Unit::hour: return QStringLiteral("hr.");
    // Only the day changes with the count; the other abbreviations serve for one and many.
    case Unit::day: return amount.count == 1 ? QStringLiteral("day") : QStringLiteral("days");
    case Unit::week: return QStringLiteral("wk.");
    case Unit::month: return QStringLiteral("mo.");
    case Unit::year: return QStringLiteral("yr.");
    }
    return {};
}

QString relativeDate(const QDateTime &date, const QDateTime &now, QString (*unitName)(const Amount &))
{
    // Equal moments count as past and give "0 seconds ago" in the full wording.
    const bool future = date > now;
    // The earlier moment goes first, since wholeMonths needs its arguments in that order.
    const Amount amount = future ? largestWholeUnit(now, date) : largestWholeUnit(date, now);
    const QString phrase = QStringLiteral("%1 %2").arg(QString::number(amount.count), unitName(amount));
    return future ? QStringLiteral("in %1").arg(phrase) : QStringLiteral("%1 ago").arg(phrase);
}

// English month names, AM and PM whatever the writer's locale.
const QLocale &english()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QString worded(const QDateTime &at, const QTimeZone &zone, const QString &pattern)
{
    // The zone decides the date shown: 23:30 UTC on 31 December is "Jan 1" in a zone one hour
    // ahead.
    return english().toString(at.toTimeZone(zone), pattern);
}

} // namespace

QString fullRelativeDate(const QDateTime &date, const QDateTime &now)
{
    return relativeDate(date, now, fullUnit);
}

QString abbreviatedRelativeDate(const QDateTime &date, const QDateTime &now)
{
    return relativeDate(date, now, abbreviatedUnit);
}

QString monthDayText(const QDateTime &at, const QTimeZone &zone)
{
    return worded(at, zone, QStringLiteral("MMM d"));
}

QString monthDayYearText(const QDateTime &at, const QTimeZone &zone)
{
    return worded(at, zone, QStringLiteral("MMM d, yyyy"));
}

QString monthDayTimeText(const QDateTime &at, const QTimeZone &zone)
{
    // AP switches h to the 12-hour clock, so 15:05 reads "3:05 PM".
    return worded(at, zone, QStringLiteral("MMM d, h:mm AP"));
}

QString monthYearText(const QDate &date)
{
    return english().toString(date, QStringLiteral("MMMM yyyy"));
}

Qt::DayOfWeek systemFirstDayOfWeek()
{
    // Follows the user's system settings, unlike the wording, which is fixed to US English.
    return QLocale::system().firstDayOfWeek();
}

QDateTime startOfDay(const QDateTime &at, const QTimeZone &zone)
{
    // The first moment of the day in that zone, which is not midnight where a clock change skips
    // it.
    return at.toTimeZone(zone).date().startOfDay(zone);
}

QDateTime startOfWeek(const QDateTime &at, Qt::DayOfWeek firstDay, const QTimeZone &zone)
{
    const QDate day = at.toTimeZone(zone).date();
    // Days run from Monday 1 to Sunday 7, and adding 7 keeps the result from going negative. For a
    // Wednesday with weeks starting on Sunday, (3 - 7 + 7) % 7 = 3 days back; on the first day
    // itself it is 0.
    const int back = (day.dayOfWeek() - static_cast<int>(firstDay) + 7) % 7;
    // Steps back by dates rather than seconds, so a day of 23 or 25 hours does not shift the
    // result.
    return day.addDays(-back).startOfDay(zone);
}

QString joinedList(const QStringList &items)
{
    switch (items.size()) {
    case 0: return {};
    case 1: return items.first();
    // Passing both items to one arg call keeps a "%1" or "%2" inside an item as literal text.
    case 2: return QStringLiteral("%1 and %2").arg(items[0], items[1]);
    default: break;
    }
    // Three or more items get a comma before the last as well: "a, b, and c".
    return QStringLiteral("%1, and %2").arg(items.first(items.size() - 1).join(QStringLiteral(", ")), items.last());
}

} // namespace scrivet
