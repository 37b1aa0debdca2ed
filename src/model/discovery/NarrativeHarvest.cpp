/*
 * Maps a narrative harvest to a flat JSON object and back. The fields particular to this kind are
 * handled here, and the closing fields shared with other harvests are delegated to the
 * HarvestClosing helpers, which work on the same object. Every key is required on reading except
 * cognitiveDetails, so a missing one fails the whole harvest.
 */
#include "model/discovery/NarrativeHarvest.h"

#include "model/JsonForms.h"
#include "model/discovery/HarvestClosing_p.h"

namespace scrivet {

Json NarrativeHarvest::toJson() const
{
    Json o = Json::object({
        {QStringLiteral("anchorScene"), Json(anchorScene)},
        {QStringLiteral("sceneShape"), Json(rawValue(sceneShape))},
        {QStringLiteral("sensoryDetails"), json::stringArray(sensoryDetails)},
        {QStringLiteral("behavioralDetails"), json::stringArray(behavioralDetails)},
    });
    // The key is left out when there is no list, while an empty list is written as []. That keeps
    // none and empty distinct. The object is built in steps so that this key can be inserted in
    // its place.
    if (cognitiveDetails)
        o.insert(QStringLiteral("cognitiveDetails"), json::stringArray(*cognitiveDetails));
    o.insert(QStringLiteral("internalStakes"), Json(internalStakes));
    o.insert(QStringLiteral("externalStakes"), Json(externalStakes));
    o.insert(QStringLiteral("resonancePoint"), Json(resonancePoint));
    o.insert(QStringLiteral("objective"), Json(objective));
    // Comes last because the closing fields are meant to end the object.
    detail::insertHarvestClosing(o, *this);
    return o;
}

NarrativeHarvest NarrativeHarvest::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    // Pairs the required lookup with the string-array check, so a missing list is an error and not
    // an empty list.
    const auto strings = [&](const QString &key) { return json::asStringArray(json::required(o, key)); };
    NarrativeHarvest h;
    h.anchorScene = json::requireString(o, QStringLiteral("anchorScene"));
    h.sceneShape = json::requireEnum<SceneShape>(o, QStringLiteral("sceneShape"));
    h.sensoryDetails = strings(QStringLiteral("sensoryDetails"));
    h.behavioralDetails = strings(QStringLiteral("behavioralDetails"));
    // The one optional key: when it is absent the field stays none, matching what toJson leaves
    // out.
    h.cognitiveDetails = json::maybe<QStringList>(o, QStringLiteral("cognitiveDetails"), json::asStringArray);
    h.internalStakes = json::requireString(o, QStringLiteral("internalStakes"));
    h.externalStakes = json::requireString(o, QStringLiteral("externalStakes"));
    h.resonancePoint = json::requireString(o, QStringLiteral("resonancePoint"));
    h.objective = json::requireString(o, QStringLiteral("objective"));
    // Fills narrativeSummary, ruledOutDirections and surpriseThreads; without this call they would
    // stay empty with no error.
    detail::readHarvestClosing(o, h);
    return h;
}

} // namespace scrivet
