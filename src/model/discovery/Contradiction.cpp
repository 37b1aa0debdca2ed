/*
 * Maps a contradiction to a two-key JSON object and back, storing the axis as its raw string so
 * that reordering the enum leaves saved data readable.
 */
#include "model/discovery/Contradiction.h"

#include "core/JsonRead.h"

namespace scrivet {

Json Contradiction::toJson() const
{
    return Json::object({
        {QStringLiteral("axis"), Json(rawValue(axis))},
        {QStringLiteral("signal"), Json(signal)},
    });
}

Contradiction Contradiction::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    // Aggregate initialisation: the values must follow the member order, axis then signal.
    return Contradiction{json::requireEnum<Axis>(o, QStringLiteral("axis")),
                         json::requireString(o, QStringLiteral("signal"))};
}

} // namespace scrivet
