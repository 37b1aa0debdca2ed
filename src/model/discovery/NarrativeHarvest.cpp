#include "model/discovery/NarrativeHarvest.h"

#include "model/JsonForms.h"

namespace scrivet {

Json NarrativeHarvest::toJson() const
{
    Json o = Json::object({
        {QStringLiteral("anchorScene"), Json(anchorScene)},
        {QStringLiteral("sceneShape"), Json(rawValue(sceneShape))},
        {QStringLiteral("sensoryDetails"), json::stringArray(sensoryDetails)},
        {QStringLiteral("behavioralDetails"), json::stringArray(behavioralDetails)},
    });
    if (cognitiveDetails)
        o.insert(QStringLiteral("cognitiveDetails"), json::stringArray(*cognitiveDetails));
    o.insert(QStringLiteral("internalStakes"), Json(internalStakes));
    o.insert(QStringLiteral("externalStakes"), Json(externalStakes));
    o.insert(QStringLiteral("resonancePoint"), Json(resonancePoint));
    o.insert(QStringLiteral("objective"), Json(objective));
    o.insert(QStringLiteral("narrativeSummary"), Json(narrativeSummary));
    o.insert(QStringLiteral("ruledOutDirections"), json::stringArray(ruledOutDirections));
    o.insert(QStringLiteral("surpriseThreads"), json::objectArray(surpriseThreads));
    return o;
}

NarrativeHarvest NarrativeHarvest::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    const auto strings = [&](const QString &key) { return json::asStringArray(json::required(o, key)); };
    NarrativeHarvest h;
    h.anchorScene = json::requireString(o, QStringLiteral("anchorScene"));
    h.sceneShape = json::requireEnum<SceneShape>(o, QStringLiteral("sceneShape"));
    h.sensoryDetails = strings(QStringLiteral("sensoryDetails"));
    h.behavioralDetails = strings(QStringLiteral("behavioralDetails"));
    h.cognitiveDetails = json::maybe<QStringList>(o, QStringLiteral("cognitiveDetails"), json::asStringArray);
    h.internalStakes = json::requireString(o, QStringLiteral("internalStakes"));
    h.externalStakes = json::requireString(o, QStringLiteral("externalStakes"));
    h.resonancePoint = json::requireString(o, QStringLiteral("resonancePoint"));
    h.objective = json::requireString(o, QStringLiteral("objective"));
    h.narrativeSummary = json::requireString(o, QStringLiteral("narrativeSummary"));
    h.ruledOutDirections = strings(QStringLiteral("ruledOutDirections"));
    h.surpriseThreads =
        json::arrayOf<SurpriseThread>(json::required(o, QStringLiteral("surpriseThreads")), SurpriseThread::fromJson);
    return h;
}

} // namespace scrivet
