#pragma once

#include "core/Json.h"
#include "core/JsonRead.h"

#include <QStringList>
#include <initializer_list>
#include <map>
#include <set>
#include <vector>

// Small readers and writers shared by the JSON forms of the mentor,
// discovery and voice values.
namespace scrivet::json {

// A tagged union whose object may carry keys that name none of its cases:
// only the case keys count, and exactly one must be present. The case's value
// must be an object (its payload).
TaggedCase asKnownCase(const QJsonValue &value, std::initializer_list<QStringView> caseNames);

Json stringArray(const QStringList &strings);
QStringList asStringArray(const QJsonValue &value);

Json stringSetArray(const std::set<QString> &strings);
std::set<QString> asStringSet(const QJsonValue &value);

Json stringMapObject(const std::map<QString, QString> &map);
std::map<QString, QString> asStringMap(const QJsonValue &value);

// An array of values that write themselves with toJson().
template <typename T>
Json objectArray(const std::vector<T> &items)
{
    Json::Array array;
    array.reserve(items.size());
    for (const T &item : items)
        array.push_back(item.toJson());
    return Json::array(std::move(array));
}

// Dates are numbers of seconds since 2001-01-01 UTC.
Json dateNumber(const QDateTime &date);

// Encodes with the default settings; a value that cannot be written (a number
// that is not finite) gives no bytes.
template <typename T>
std::optional<QByteArray> tryEncode(const T &value)
{
    try {
        return writeJson(value.toJson());
    } catch (const JsonError &) {
        return std::nullopt;
    }
}

} // namespace scrivet::json
