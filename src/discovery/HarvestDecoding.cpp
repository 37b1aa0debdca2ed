/*
 * Turns a model reply into the harvest record of the requested mode. The JSON object is first
 * extracted from the surrounding reply and checked for a UTF-8 form, then parsed, and one of three
 * mappers copies its fields by key. The mappers share the reader for surprise threads and let
 * failures pass up to the entry point, which rewords strict JSON failures as the error type its
 * callers see. An exception during mapping discards the whole harvest, so a partly filled one is
 * not returned.
 */
#include "discovery/HarvestDecoding.h"

#include "discovery/BeatSummaryError.h"
#include "discovery/DiscoveryRequest_p.h"
#include "discovery/ReplyJson.h"
#include "discovery/StrictJson_p.h"

namespace scrivet {

namespace {

using detail::StrictJsonObject;

std::vector<SurpriseThread> surpriseThreads(const StrictJsonObject &root)
{
    std::vector<SurpriseThread> threads;
    // When the optional list yields nothing the result is an empty vector, so a harvest without
    // threads is not an error.
    if (const auto items = root.optionalObjects(QStringLiteral("surpriseThreads"))) {
        // The braces evaluate from left to right, so element is read before score and score before
        // rationale; the first read to fail decides the error.
        for (const StrictJsonObject &item : *items)
            threads.push_back({item.string(QStringLiteral("element")), item.number(QStringLiteral("score")),
                               item.string(QStringLiteral("rationale"))});
    }
    return threads;
}

NarrativeHarvest narrative(const StrictJsonObject &root)
{
    NarrativeHarvest harvest;
    harvest.anchorScene = root.string(QStringLiteral("anchorScene"));
    // Only the exact text "recurring" selects that shape. Any other string, "Recurring" included,
    // becomes punctual instead of failing the decode.
    harvest.sceneShape =
        root.string(QStringLiteral("sceneShape")) == u"recurring" ? SceneShape::recurring : SceneShape::punctual;
    harvest.sensoryDetails = root.strings(QStringLiteral("sensoryDetails"));
    harvest.behavioralDetails = root.strings(QStringLiteral("behavioralDetails"));
    harvest.cognitiveDetails = root.optionalStrings(QStringLiteral("cognitiveDetails"));
    harvest.internalStakes = root.string(QStringLiteral("internalStakes"));
    harvest.externalStakes = root.string(QStringLiteral("externalStakes"));
    harvest.resonancePoint = root.string(QStringLiteral("resonancePoint"));
    harvest.objective = root.string(QStringLiteral("objective"));
    harvest.narrativeSummary = root.string(QStringLiteral("narrativeSummary"));
    harvest.ruledOutDirections = root.strings(QStringLiteral("ruledOutDirections"));
    harvest.surpriseThreads = surpriseThreads(root);
    return harvest;
}

// An unknown type falls back to observation, so one unexpected label does not cost the writer the
// whole harvest. Content and direction are still taken from the item as they stand.
EvidenceItem evidenceItem(const StrictJsonObject &item)
{
    const QString type = item.string(QStringLiteral("type"));
    return {enumFromRaw<EvidenceItem::EvidenceType>(type).value_or(EvidenceItem::EvidenceType::observation),
            item.string(QStringLiteral("content")), item.boolean(QStringLiteral("arguesFor"))};
}

// The keys read here must match the names the model is told to write; renaming one on this side
// alone breaks the link between reply and field.
AnalyticalHarvest analytical(const StrictJsonObject &root)
{
    AnalyticalHarvest harvest;
    harvest.claimText = root.string(QStringLiteral("claimText"));
    harvest.claimSubtype = root.optionalString(QStringLiteral("claimSubtype"));
    for (const StrictJsonObject &item : root.objects(QStringLiteral("evidenceItems")))
        harvest.evidenceItems.push_back(evidenceItem(item));
    harvest.counterPosition = root.optionalString(QStringLiteral("counterPosition"));
    harvest.selfTension = root.optionalString(QStringLiteral("selfTension"));
    harvest.distinctiveAngle = root.string(QStringLiteral("distinctiveAngle"));
    harvest.readerStakes = root.string(QStringLiteral("readerStakes"));
    harvest.promptAnchor = root.optionalString(QStringLiteral("promptAnchor"));
    harvest.narrativeSummary = root.string(QStringLiteral("narrativeSummary"));
    harvest.ruledOutDirections = root.strings(QStringLiteral("ruledOutDirections"));
    harvest.surpriseThreads = surpriseThreads(root);
    return harvest;
}

TransactionalHarvest transactional(const StrictJsonObject &root)
{
    TransactionalHarvest harvest;
    // Bucket names that match no enumerator are skipped. A reply with one known and one unknown
    // name inserts just the known one, and a list of unknown names inserts nothing but still
    // decodes.
    for (const QString &raw : root.strings(QStringLiteral("intentBuckets"))) {
        if (const std::optional<IntentBucket> bucket = enumFromRaw<IntentBucket>(raw))
            harvest.intentBuckets.insert(*bucket);
    }
    harvest.intentOutcome = root.string(QStringLiteral("intentOutcome"));
    harvest.recipientGrain = root.string(QStringLiteral("recipientGrain"));
    harvest.recipientRelationship = root.string(QStringLiteral("recipientRelationship"));
    harvest.recipientKnowledge = root.string(QStringLiteral("recipientKnowledge"));
    harvest.recipientPriorities = root.string(QStringLiteral("recipientPriorities"));
    harvest.substanceContent = root.string(QStringLiteral("substanceContent"));
    harvest.toneRegister = root.optionalString(QStringLiteral("toneRegister"));
    harvest.toneWarmth = root.optionalString(QStringLiteral("toneWarmth"));
    harvest.toneVoice = root.optionalString(QStringLiteral("toneVoice"));
    harvest.inlineDraftVariants = root.optionalStrings(QStringLiteral("inlineDraftVariants"));
    harvest.narrativeSummary = root.string(QStringLiteral("narrativeSummary"));
    harvest.ruledOutDirections = root.strings(QStringLiteral("ruledOutDirections"));
    harvest.surpriseThreads = surpriseThreads(root);
    return harvest;
}

} // namespace

// Throws parseFailed for text without a UTF-8 form or for a strict JSON failure, and
// unsupportedMode for a mode that has no harvest. The text check runs before the mode is looked
// at, so a lone surrogate gives parseFailed even for an unsupported mode.
DiscoveryHarvest decodeHarvest(QStringView reply, Mode mode)
{
    const QString extracted = extractJSONObject(reply);
    // This has to come before toUtf8 below, which would put a replacement character in place of a
    // lone surrogate and so alter the writer's text unnoticed.
    if (!detail::hasUtf8Form(extracted))
        throw BeatSummaryError::parseFailed(QStringLiteral("non-utf8 response body"));
    // Built outside the try block so that the handler can use it to say which mode's decode
    // failed.
    const QString prefix = rawValue(mode) + QStringLiteral(" harvest decode: ");
    try {
        switch (mode) {
        case Mode::narrative: return {narrative(StrictJsonObject::parse(extracted.toUtf8()))};
        case Mode::analytical: return {analytical(StrictJsonObject::parse(extracted.toUtf8()))};
        case Mode::transactional: return {transactional(StrictJsonObject::parse(extracted.toUtf8()))};
        case Mode::artistic:
        case Mode::reflective:
        case Mode::ambiguous: break;
        }
    } catch (const detail::StrictJsonFailure &failure) {
        throw BeatSummaryError::parseFailed(prefix + failure.description);
    }
    // Reached only through the break above, since the three supported modes return or throw. The
    // switch has no default, which lets a compiler warn when a new mode is not handled.
    throw BeatSummaryError::unsupportedMode(mode);
}

} // namespace scrivet
