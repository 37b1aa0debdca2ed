/*
 * Turns dates into the text form of the side files and back, both ways through ReferenceDate, with
 * a check of the text's shape before it is parsed.
 */
#include "app/SideFileJson.h"

#include "core/JsonRead.h"
#include "core/ReferenceDate.h"

#include <QRegularExpression>

namespace scrivet::sidefile {

Json isoDate(const QDateTime &date)
{
    return Json(ReferenceDate::iso8601(date));
}

QDateTime requireIsoDate(const QJsonObject &object, const QString &key)
{
    static const QRegularExpression form(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z$"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    const QString text = json::requireString(object, key);
    // An offset such as "+01:00" or a fraction of a second fails the pattern and ends in the
    // JsonError below.
    const std::optional<QDateTime> date = form.match(text).hasMatch() ? ReferenceDate::fromIso8601(text) : std::nullopt;
    if (!date)
        throw JsonError{QStringLiteral("\"%1\" is not an ISO-8601 date.").arg(text)};
    return *date;
}

} // namespace scrivet::sidefile
