/*
 * Converts JSONValue trees to and from the JSON types used for writing and parsing, recursing
 * through arrays and objects. Decoding goes through QJsonValue, and compact text is written from
 * the tree toJson() builds.
 */
#include "llm/JSONValue.h"

#include "core/JsonRead.h"

namespace scrivet {

Json JSONValue::toJson() const
{
    // kind() is the variant's index, so Kind and Storage must list their cases in the same order;
    // otherwise the getters throw.
    switch (kind()) {
    case Kind::null: return Json();
    case Kind::string: return Json(stringValue());
    case Kind::number: return Json(numberValue());
    case Kind::boolean: return Json(boolValue());
    case Kind::array: {
        Json::Array items;
        for (const JSONValue &item : arrayItems())
            items.push_back(item.toJson());
        return Json::array(std::move(items));
    }
    case Kind::object: {
        Json::Object members;
        for (const auto &[key, member] : objectMembers())
            members.emplace_back(key, member.toJson());
        return Json::object(std::move(members));
    }
    }
    return Json();
}

JSONValue JSONValue::fromQJsonValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool: return boolean(value.toBool());
    // Whole numbers become doubles as well, so 9007199254740993 is held as 9007199254740992.
    case QJsonValue::Double: return number(value.toDouble());
    case QJsonValue::String: return string(value.toString());
    case QJsonValue::Array: {
        Array items;
        for (const QJsonValue &item : value.toArray())
            items.push_back(fromQJsonValue(item));
        return array(std::move(items));
    }
    case QJsonValue::Object: {
        Object members;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            members.emplace(it.key(), fromQJsonValue(it.value()));
        // The class name is needed because the local `object` hides the factory function.
        return JSONValue::object(std::move(members));
    }
    case QJsonValue::Null: return null();
    case QJsonValue::Undefined: break;
    }
    throw JsonError{QStringLiteral("The value is none of the six JSON kinds.")};
}

JSONValue JSONValue::decode(QByteArrayView bytes)
{
    return fromQJsonValue(json::parse(bytes));
}

QString JSONValue::compactJSONString() const
{
    try {
        return QString::fromUtf8(
            writeJson(toJson(), {.sortedKeys = true, .prettyPrinted = false, .escapeSlashes = false}));
    } catch (const JsonError &) {
        // One unwritable number replaces the whole text: an object with a NaN member and a valid
        // one gives "{}", not the valid part.
        return QStringLiteral("{}");
    }
}

} // namespace scrivet
