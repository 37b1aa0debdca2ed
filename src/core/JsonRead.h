#pragma once

#include "core/Json.h"
#include "core/RawEnum.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <QUuid>
#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <vector>

// Strict reading of JSON values: a missing or null required key, a value of
// the wrong type, or a raw string naming no case throws JsonError; an optional
// key that is missing or null reads as absent; unknown keys are ignored.
namespace scrivet::json {

QJsonValue parse(QByteArrayView bytes);
QJsonObject asObject(const QJsonValue &value);
QJsonArray asArray(const QJsonValue &value);
QString asString(const QJsonValue &value);
bool asBool(const QJsonValue &value);
double asDouble(const QJsonValue &value);
// Integers refuse numbers with a fraction.
qint64 asInteger(const QJsonValue &value);
QUuid asUuid(const QJsonValue &value);
// Seconds since 2001-01-01 UTC.
QDateTime asDate(const QJsonValue &value);

template <typename E>
E asEnum(const QJsonValue &value)
{
    if (auto e = enumFromRaw<E>(asString(value)))
        return *e;
    throw JsonError{QStringLiteral("\"%1\" names no case.").arg(value.toString())};
}

// Required member: present and not null.
QJsonValue required(const QJsonObject &object, const QString &key);
// Optional member: absent when missing or null.
std::optional<QJsonValue> optional(const QJsonObject &object, const QString &key);

template <typename T, typename Read>
T require(const QJsonObject &object, const QString &key, Read read)
{
    return read(required(object, key));
}

template <typename T, typename Read>
std::optional<T> maybe(const QJsonObject &object, const QString &key, Read read)
{
    if (auto value = optional(object, key))
        return read(*value);
    return std::nullopt;
}

// A required or optional member read with one of the readers above.
template <auto Read>
auto requireMember(const QJsonObject &object, const QString &key)
{
    return Read(required(object, key));
}

template <auto Read>
auto optionalMember(const QJsonObject &object, const QString &key)
{
    return maybe<decltype(Read(QJsonValue()))>(object, key, Read);
}

inline constexpr auto requireString = requireMember<asString>;
inline constexpr auto optionalString = optionalMember<asString>;
inline constexpr auto requireBool = requireMember<asBool>;
inline constexpr auto optionalBool = optionalMember<asBool>;
inline constexpr auto requireInteger = requireMember<asInteger>;
inline constexpr auto optionalInteger = optionalMember<asInteger>;
inline constexpr auto requireDouble = requireMember<asDouble>;
inline constexpr auto optionalDouble = optionalMember<asDouble>;
inline constexpr auto requireUuid = requireMember<asUuid>;
inline constexpr auto optionalUuid = optionalMember<asUuid>;
inline constexpr auto requireDate = requireMember<asDate>;
inline constexpr auto optionalDate = optionalMember<asDate>;

template <typename E>
E requireEnum(const QJsonObject &object, const QString &key)
{
    return requireMember<asEnum<E>>(object, key);
}

template <typename E>
std::optional<E> optionalEnum(const QJsonObject &object, const QString &key)
{
    return optionalMember<asEnum<E>>(object, key);
}

template <typename T, typename Read>
std::vector<T> arrayOf(const QJsonValue &value, Read read)
{
    std::vector<T> items;
    for (const QJsonValue &item : asArray(value))
        items.push_back(read(item));
    return items;
}

// A tagged union is an object with exactly one key, the case name, whose value
// is an object holding the payload (a named field by name, an unnamed one
// under "_0", nothing for a case without payload).
struct TaggedCase {
    QString name;
    QJsonObject payload;
};
TaggedCase asTaggedCase(const QJsonValue &value);
Json taggedCase(const QString &name, Json::Object payload = {});

// A map keyed by an enumeration is an array alternating key and value.
template <typename E, typename V, typename Read>
std::vector<std::pair<E, V>> asEnumKeyedMap(const QJsonValue &value, Read read)
{
    const QJsonArray array = asArray(value);
    if (array.size() % 2 != 0)
        throw JsonError{QStringLiteral("A keyed array needs an even number of elements.")};
    std::vector<std::pair<E, V>> entries;
    for (qsizetype i = 0; i < array.size(); i += 2) {
        const E key = asEnum<E>(array.at(i));
        V mapped = read(array.at(i + 1));
        auto existing = std::find_if(entries.begin(), entries.end(), [&](const auto &e) { return e.first == key; });
        if (existing != entries.end())
            throw JsonError{QStringLiteral("A keyed array repeats the key \"%1\".").arg(rawValue(key))};
        entries.emplace_back(key, std::move(mapped));
    }
    return entries;
}

template <typename E, typename V, typename Write>
Json enumKeyedMap(const std::vector<std::pair<E, V>> &entries, Write write)
{
    Json::Array items;
    for (const auto &[key, mapped] : entries) {
        items.emplace_back(rawValue(key));
        items.push_back(write(mapped));
    }
    return Json::array(std::move(items));
}

// Sets of enumerated values: raw strings in ascending order, as a JSON array
// or joined with ",".
template <typename E>
QStringList sortedRawStrings(const std::set<E> &values)
{
    QStringList raws;
    for (E value : values)
        raws.append(rawValue(value));
    raws.sort();
    return raws;
}

template <typename E>
Json rawSetArray(const std::set<E> &values)
{
    Json::Array items;
    for (const QString &raw : sortedRawStrings(values))
        items.emplace_back(raw);
    return Json::array(std::move(items));
}

template <typename E>
std::set<E> asRawSet(const QJsonValue &value)
{
    std::set<E> values;
    for (const QJsonValue &item : asArray(value))
        values.insert(asEnum<E>(item));
    return values;
}

template <typename E>
QString joinedRawSet(const std::set<E> &values)
{
    return sortedRawStrings(values).join(u',');
}

// Splits on "," only (no trimming), drops empty pieces and pieces that name
// no case.
template <typename E>
std::set<E> splitRawSet(QStringView joined)
{
    std::set<E> values;
    for (QStringView piece : joined.split(u',', Qt::SkipEmptyParts)) {
        if (auto e = enumFromRaw<E>(piece))
            values.insert(*e);
    }
    return values;
}

// Lenient reading of outside JSON: a member that is missing, null or of the
// wrong type counts as missing. These never throw.
std::optional<QString> lenientString(const QJsonObject &object, const QString &key);
// A whole number that fits a qint64 exactly; a fraction counts as missing.
std::optional<qint64> lenientInteger(const QJsonObject &object, const QString &key);
std::optional<QJsonObject> lenientObject(const QJsonObject &object, const QString &key);

// Decodes a value, or gives nullopt when it does not decode.
template <typename T, typename Read>
std::optional<T> tryDecode(QByteArrayView bytes, Read read)
{
    try {
        return read(parse(bytes));
    } catch (const JsonError &) {
        return std::nullopt;
    }
}

} // namespace scrivet::json
