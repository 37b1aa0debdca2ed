/*
 * Words the distance between two moments by ordering them first, so the arithmetic only meets
 * non-negative spans, and keeping the direction in a flag for the final phrase. Units are tried
 * from years down to seconds, and the first that fits at least once wins, rounded down. Equal
 * moments read "0 sec. ago".
 */
#include "design/core/RelativeDate.h"

namespace scrivet {

namespace {

// Whole calendar months from `from` to `to` (to >= from), counting a month
// only once its day and time have been reached.
qint64 wholeMonths(const QDateTime &from, const QDateTime &to)
{
    const QDate a = from.date();
    const QDate b = to.date();
    qint64 months = (b.year() - a.year()) * 12 + (b.month() - a.month());
    // From 31 January to 1 March the calendar difference is 2, but two months on is 31 March, past
    // the end, so the count drops to 1.
    if (months > 0 && from.addMonths(static_cast<int>(months)) > to)
        --months;
    return months;
}

QString phrase(qint64 count, const QString &unit, bool future)
{
    const QString amount = QStringLiteral("%1 %2").arg(QString::number(count), unit);
    return future ? QStringLiteral("in %1").arg(amount) : QStringLiteral("%1 ago").arg(amount);
}

} // namespace

QString abbreviatedRelativeDate(const QDateTime &date, const QDateTime &now)
{
    const bool future = date > now;
    const QDateTime from = future ? now : date;
    const QDateTime to = future ? date : now;
    const qint64 seconds = from.secsTo(to);

    const qint64 months = wholeMonths(from, to);
    // Thirty months read as "2 yr."; the remainder is dropped.
    if (months >= 12)
        return phrase(months / 12, QStringLiteral("yr."), future);
    if (months >= 1)
        return phrase(months, QStringLiteral("mo."), future);
    // A day here is 86400 elapsed seconds, not a change of date, so 23 hours across midnight still
    // read as "23 hr.".
    const qint64 days = seconds / 86400;
    if (days >= 7)
        return phrase(days / 7, QStringLiteral("wk."), future);
    if (days >= 1)
        return phrase(days, days == 1 ? QStringLiteral("day") : QStringLiteral("days"), future);
    if (seconds >= 3600)
        return phrase(seconds / 3600, QStringLiteral("hr."), future);
    if (seconds >= 60)
        return phrase(seconds / 60, QStringLiteral("min."), future);
    return phrase(seconds, QStringLiteral("sec."), future);
}

} // namespace scrivet
