/*
 * Stores a rejected reclassification with the turn of its rejection, nesting the target's own JSON
 * form under one key.
 */
#include "model/discovery/RuledOutHypothesis.h"

#include "core/JsonRead.h"

namespace scrivet {

Json RuledOutHypothesis::toJson() const
{
    return Json::object({
        {QStringLiteral("proposedSwap"), proposedSwap.toJson()},
        {QStringLiteral("rejectedAtTurn"), Json(rejectedAtTurn)},
    });
}

RuledOutHypothesis RuledOutHypothesis::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    // A failure inside the nested target fails the whole hypothesis, since nothing here catches
    // it.
    return RuledOutHypothesis{ReclassificationTarget::fromJson(json::required(o, QStringLiteral("proposedSwap"))),
                              json::requireInteger(o, QStringLiteral("rejectedAtTurn"))};
}

} // namespace scrivet
