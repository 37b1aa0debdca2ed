/*
 * Converts the harvest of a transactional piece to and from one flat JSON object. The fields
 * particular to this kind of harvest are handled here, and the closing helpers then work on the
 * same object and the same harvest. Required strings must be present when read, while tone and
 * draft variants may be missing.
 */
#include "model/discovery/TransactionalHarvest.h"

#include "model/JsonForms.h"
#include "model/discovery/HarvestClosing_p.h"

namespace scrivet {

Json TransactionalHarvest::toJson() const
{
    // These keys are written whatever they hold, so an empty recipientKnowledge still appears as
    // an empty string and satisfies the required read in fromJson.
    Json o = Json::object({
        {QStringLiteral("intentBuckets"), json::rawSetArray(intentBuckets)},
        {QStringLiteral("intentOutcome"), Json(intentOutcome)},
        {QStringLiteral("recipientGrain"), Json(recipientGrain)},
        {QStringLiteral("recipientRelationship"), Json(recipientRelationship)},
        {QStringLiteral("recipientKnowledge"), Json(recipientKnowledge)},
        {QStringLiteral("recipientPriorities"), Json(recipientPriorities)},
        {QStringLiteral("substanceContent"), Json(substanceContent)},
    });
    o.insertIfPresent(QStringLiteral("toneRegister"), toneRegister);
    o.insertIfPresent(QStringLiteral("toneWarmth"), toneWarmth);
    o.insertIfPresent(QStringLiteral("toneVoice"), toneVoice);
    // Checks presence, not length: a list that is present but empty is written as an empty array,
    // while none leaves the key out.
    if (inlineDraftVariants)
        o.insert(QStringLiteral("inlineDraftVariants"), json::stringArray(*inlineDraftVariants));
    // The summary, ruled-out directions and surprise threads are not named in this function; they
    // are left to this helper, whose counterpart in fromJson is readHarvestClosing.
    detail::insertHarvestClosing(o, *this);
    return o;
}

TransactionalHarvest TransactionalHarvest::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    TransactionalHarvest h;
    // The buckets end up in a set, so each is held at most once and the order of the JSON array is
    // not kept.
    h.intentBuckets = json::asRawSet<IntentBucket>(json::required(o, QStringLiteral("intentBuckets")));
    h.intentOutcome = json::requireString(o, QStringLiteral("intentOutcome"));
    h.recipientGrain = json::requireString(o, QStringLiteral("recipientGrain"));
    h.recipientRelationship = json::requireString(o, QStringLiteral("recipientRelationship"));
    h.recipientKnowledge = json::requireString(o, QStringLiteral("recipientKnowledge"));
    h.recipientPriorities = json::requireString(o, QStringLiteral("recipientPriorities"));
    h.substanceContent = json::requireString(o, QStringLiteral("substanceContent"));
    h.toneRegister = json::optionalString(o, QStringLiteral("toneRegister"));
    h.toneWarmth = json::optionalString(o, QStringLiteral("toneWarmth"));
    h.toneVoice = json::optionalString(o, QStringLiteral("toneVoice"));
    h.inlineDraftVariants = json::maybe<QStringList>(o, QStringLiteral("inlineDraftVariants"), json::asStringArray);
    detail::readHarvestClosing(o, h);
    return h;
}

} // namespace scrivet
