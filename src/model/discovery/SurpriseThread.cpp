/*
 * Converts one surprise thread to and from a flat JSON object whose three keys are all required.
 */
#include "model/discovery/SurpriseThread.h"

#include "core/JsonRead.h"

namespace scrivet {

Json SurpriseThread::toJson() const
{
    return Json::object({
        {QStringLiteral("element"), Json(element)},
        {QStringLiteral("score"), Json(score)},
        {QStringLiteral("rationale"), Json(rationale)},
    });
}

SurpriseThread SurpriseThread::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    // Filled by position: element and rationale are both strings, so swapping them would still
    // compile and silently exchange their contents.
    return SurpriseThread{json::requireString(o, QStringLiteral("element")),
                          json::requireDouble(o, QStringLiteral("score")),
                          json::requireString(o, QStringLiteral("rationale"))};
}

} // namespace scrivet
