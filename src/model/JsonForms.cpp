/*
 * Pairs of functions turn Qt string lists, sets and maps into JSON values and back, beside a
 * reader for tagged values and a writer for dates. The readers pass each container and each
 * element through asObject, asArray and asString, so those helpers decide what a wrongly typed
 * value does.
 */
#include "model/JsonForms.h"

#include "core/ReferenceDate.h"

namespace scrivet::json {

TaggedCase asKnownCase(const QJsonValue &value, std::initializer_list<QStringView> caseNames)
{
    const QJsonObject object = asObject(value);
    std::optional<TaggedCase> found;
    for (QStringView name : caseNames) {
        const QJsonValue payload = object.value(name);
        // Undefined means the key is missing. A key that is present with null still counts as a
        // case, and its value goes on to asObject.
        if (payload.isUndefined())
            continue;
        if (found)
            throw JsonError{QStringLiteral("A tagged value holds more than one case key.")};
        found = TaggedCase{name.toString(), asObject(payload)};
    }
    if (!found)
        throw JsonError{QStringLiteral("A tagged value holds no case key.")};
    return *found;
}

Json stringArray(const QStringList &strings)
{
    Json::Array items;
    items.reserve(strings.size());
    for (const QString &s : strings)
        items.emplace_back(s);
    return Json::array(std::move(items));
}

QStringList asStringArray(const QJsonValue &value)
{
    QStringList strings;
    for (const QJsonValue &item : asArray(value))
        strings.append(asString(item));
    return strings;
}

Json stringSetArray(const std::set<QString> &strings)
{
    Json::Array items;
    for (const QString &s : strings)
        items.emplace_back(s);
    return Json::array(std::move(items));
}

// Duplicates collapse and the input order is lost: ["b", "a", "b"] reads as {a, b}, which
// stringSetArray writes back as ["a", "b"].
std::set<QString> asStringSet(const QJsonValue &value)
{
    std::set<QString> strings;
    for (const QJsonValue &item : asArray(value))
        strings.insert(asString(item));
    return strings;
}

Json stringMapObject(const std::map<QString, QString> &map)
{
    Json::Object members;
    for (const auto &[key, text] : map)
        members.emplace_back(key, Json(text));
    return Json::object(std::move(members));
}

std::map<QString, QString> asStringMap(const QJsonValue &value)
{
    std::map<QString, QString> map;
    const QJsonObject object = asObject(value);
    for (auto it = object.begin(); it != object.end(); ++it)
        map.emplace(it.key(), asString(it.value()));
    return map;
}

Json dateNumber(const QDateTime &date)
{
    return Json(ReferenceDate::secondsSinceEpoch(date));
}

} // namespace scrivet::json
