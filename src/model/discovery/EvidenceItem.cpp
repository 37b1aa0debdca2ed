/*
 * Maps one piece of evidence to a three-key JSON object and back, with the type as its raw string.
 * All three keys are required on reading.
 */
#include "model/discovery/EvidenceItem.h"

#include "core/JsonRead.h"

namespace scrivet {

Json EvidenceItem::toJson() const
{
    return Json::object({
        {QStringLiteral("type"), Json(rawValue(type))},
        {QStringLiteral("content"), Json(content)},
        {QStringLiteral("arguesFor"), Json(arguesFor)},
    });
}

EvidenceItem EvidenceItem::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    // Positional initialisation: type, content, arguesFor must stay in the order the struct
    // declares them.
    return EvidenceItem{json::requireEnum<EvidenceType>(o, QStringLiteral("type")),
                        json::requireString(o, QStringLiteral("content")),
                        json::requireBool(o, QStringLiteral("arguesFor"))};
}

} // namespace scrivet
