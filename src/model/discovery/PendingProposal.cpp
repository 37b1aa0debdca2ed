/*
 * Maps a pending reclassification offer to a JSON object and back, leaving the nested target to
 * its own toJson and fromJson.
 */
#include "model/discovery/PendingProposal.h"

#include "core/JsonRead.h"

namespace scrivet {

Json PendingProposal::toJson() const
{
    return Json::object({
        {QStringLiteral("target"), target.toJson()},
        {QStringLiteral("proposedAtTurn"), Json(proposedAtTurn)},
        {QStringLiteral("composedQuestion"), Json(composedQuestion)},
    });
}

PendingProposal PendingProposal::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    // Values follow the member order. A target that fails to read fails the whole proposal, and an
    // empty question must still be present as a string.
    return PendingProposal{ReclassificationTarget::fromJson(json::required(o, QStringLiteral("target"))),
                           json::requireInteger(o, QStringLiteral("proposedAtTurn")),
                           json::requireString(o, QStringLiteral("composedQuestion"))};
}

} // namespace scrivet
