/*
 * Maps one beat's satisfaction to a JSON object and back. The nested partial object carries a
 * varying set of sub-axis names, so both directions loop over it instead of naming keys. Reading
 * is all or nothing: a missing key or a wrong type fails the whole object.
 */
#include "model/discovery/BeatSatisfaction.h"

#include "core/JsonRead.h"

namespace scrivet {

Json BeatSatisfaction::toJson() const
{
    Json::Object partialMembers;
    for (const auto &[name, present] : partial)
        partialMembers.emplace_back(name, Json(present));
    return Json::object({
        {QStringLiteral("beat"), Json(rawValue(beat))},
        {QStringLiteral("satisfied"), Json(satisfied)},
        {QStringLiteral("distinctiveness"), Json(distinctiveness)},
        {QStringLiteral("partial"), Json::object(std::move(partialMembers))},
    });
}

BeatSatisfaction BeatSatisfaction::fromJson(const QJsonValue &value)
{
    const QJsonObject object = json::asObject(value);
    BeatSatisfaction result;
    result.beat = json::requireEnum<BeatID>(object, QStringLiteral("beat"));
    result.satisfied = json::requireBool(object, QStringLiteral("satisfied"));
    result.distinctiveness = json::requireDouble(object, QStringLiteral("distinctiveness"));
    // The key is required even when there are no sub-axes; toJson then writes an empty object, so
    // a round trip holds.
    const QJsonObject partial = json::asObject(json::required(object, QStringLiteral("partial")));
    for (auto it = partial.begin(); it != partial.end(); ++it)
        result.partial.emplace(it.key(), json::asBool(it.value()));
    return result;
}

} // namespace scrivet
