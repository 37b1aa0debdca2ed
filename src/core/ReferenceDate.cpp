/*
 * Converts between QDateTime and seconds counted from a fixed UTC epoch, and between QDateTime and
 * ISO-8601 text.
 */
#include "core/ReferenceDate.h"

#include <QTimeZone>
#include <cmath>

namespace scrivet::ReferenceDate {

QDateTime epoch()
{
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
}

double secondsSinceEpoch(const QDateTime &date)
{
    return static_cast<double>(epoch().msecsTo(date)) / 1000.0;
}

QDateTime fromSecondsSinceEpoch(double seconds)
{
    // Rounds to the nearest millisecond instead of truncating: 1.2346 s becomes 1235 ms.
    const auto msecs = static_cast<qint64>(std::llround(seconds * 1000.0));
    return epoch().addMSecs(msecs);
}

QString iso8601(const QDateTime &date)
{
    return date.toUTC().toString(Qt::ISODate);
}

std::optional<QDateTime> fromIso8601(QStringView text)
{
    QDateTime date = QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;
    // Text with an offset is shifted to UTC; Qt reads text without one as local time.
    return date.toUTC();
}

} // namespace scrivet::ReferenceDate
