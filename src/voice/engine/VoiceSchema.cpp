/*
 * Builds JSON Schema fragments as JSONValue trees that nest: what one function returns can be
 * passed to another as its items or as a property. For example, stringList() gives
 * {"type":"array","items":{"type":"string"}}.
 */
#include "voice/engine/VoiceSchema.h"

namespace scrivet::VoiceSchema {

JSONValue typed(const QString &type)
{
    return JSONValue::object({{QStringLiteral("type"), JSONValue::string(type)}});
}

JSONValue stringEnum(const QStringList &values)
{
    JSONValue::Array cases;
    for (const QString &value : values)
        cases.push_back(JSONValue::string(value));
    return JSONValue::object({
        {QStringLiteral("type"), JSONValue::string(QStringLiteral("string"))},
        {QStringLiteral("enum"), JSONValue::array(std::move(cases))},
    });
}

JSONValue arrayOf(JSONValue items)
{
    return JSONValue::object({
        {QStringLiteral("type"), JSONValue::string(QStringLiteral("array"))},
        {QStringLiteral("items"), std::move(items)},
    });
}

JSONValue stringList()
{
    return arrayOf(typed(QStringLiteral("string")));
}

JSONValue closedObject(const std::vector<std::pair<QString, JSONValue>> &properties)
{
    JSONValue::Object members;
    JSONValue::Array required;
    // Both containers are filled from the same list, so a property can't be declared without also
    // being required. Names must be unique: a repeated one would be listed twice in "required",
    // which JSON Schema does not allow.
    for (const auto &[name, schema] : properties) {
        members.emplace(name, schema);
        required.push_back(JSONValue::string(name));
    }
    return JSONValue::object({
        {QStringLiteral("type"), JSONValue::string(QStringLiteral("object"))},
        {QStringLiteral("additionalProperties"), JSONValue::boolean(false)},
        {QStringLiteral("required"), JSONValue::array(std::move(required))},
        {QStringLiteral("properties"), JSONValue::object(std::move(members))},
    });
}

} // namespace scrivet::VoiceSchema
