/*
 * Converts a partial correction to and from JSON, carrying an uncorrected field as a missing key.
 */
#include "model/discovery/AmendedState.h"

#include "core/JsonRead.h"

namespace scrivet {

Json AmendedState::toJson() const
{
    Json object = Json::object();
    if (mode)
        object.insert(QStringLiteral("mode"), Json(rawValue(*mode)));
    if (type)
        object.insert(QStringLiteral("type"), Json(rawValue(*type)));
    object.insertIfPresent(QStringLiteral("objective"), objective);
    // Tests presence, not emptiness: an empty set is still written, as a correction to no
    // modifiers, while an absent one leaves the key out.
    if (modifiers)
        object.insert(QStringLiteral("modifiers"), json::rawSetArray(*modifiers));
    return object;
}

AmendedState AmendedState::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    // The values are positional and must follow the order in which the struct declares its fields.
    return AmendedState{json::optionalEnum<Mode>(o, QStringLiteral("mode")),
                        json::optionalEnum<WritingType>(o, QStringLiteral("type")),
                        json::optionalString(o, QStringLiteral("objective")),
                        json::maybe<std::set<Modifier>>(o, QStringLiteral("modifiers"), json::asRawSet<Modifier>)};
}

} // namespace scrivet
