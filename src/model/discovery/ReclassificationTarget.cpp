/*
 * Reads and writes a proposed reclassification, with enums as their raw names. It is the payload
 * of a reclassify routing and the swap inside a ruled-out hypothesis, so a change of keys here
 * alters both forms.
 */
#include "model/discovery/ReclassificationTarget.h"

#include "core/JsonRead.h"

namespace scrivet {

Json ReclassificationTarget::toJson() const
{
    Json object = Json::object();
    if (proposedMode)
        object.insert(QStringLiteral("proposedMode"), Json(rawValue(*proposedMode)));
    if (proposedType)
        object.insert(QStringLiteral("proposedType"), Json(rawValue(*proposedType)));
    object.insertIfPresent(QStringLiteral("proposedObjective"), proposedObjective);
    object.insert(QStringLiteral("evidence"), Json(evidence));
    return object;
}

ReclassificationTarget ReclassificationTarget::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    // The values fill the struct by position, so their order must follow the member declarations.
    // They are also read in that order, which means a bad mode is met before missing evidence.
    return ReclassificationTarget{json::optionalEnum<Mode>(o, QStringLiteral("proposedMode")),
                                  json::optionalEnum<WritingType>(o, QStringLiteral("proposedType")),
                                  json::optionalString(o, QStringLiteral("proposedObjective")),
                                  json::requireString(o, QStringLiteral("evidence"))};
}

} // namespace scrivet
