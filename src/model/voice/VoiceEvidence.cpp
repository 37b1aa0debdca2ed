/*
 * Turns a voice measurement into a stored record and back again. The constructor flattens an item
 * into columns: enums become their raw strings and the sentences become JSON bytes. item()
 * reverses this, and because stored strings may not match a known case, it returns an optional.
 * The entity description names each column once and ties the record to its owning profile.
 */
#include "model/voice/VoiceEvidence.h"

#include "core/JsonRead.h"
#include "model/JsonForms.h"
#include "model/voice/VoiceProfile.h"

namespace scrivet {

VoiceEvidence::VoiceEvidence() = default;

VoiceEvidence::VoiceEvidence(QUuid id, const VoiceEvidenceItem &item, VoiceProfile *profile) : store::Record(id)
{
    kindRaw.load(rawValue(item.kind));
    sourceRaw.load(rawValue(item.source));
    axisRaw.load(rawValue(item.axis));
    // Wrapping the raw string in an optional keeps "no mode" as a null column, distinct from every
    // mode name.
    modeRaw.load(item.mode ? std::optional(rawValue(*item.mode)) : std::nullopt);
    position.load(item.position);
    weight.load(item.weight);
    recordedAt.load(item.recordedAt);
    sourceID.load(item.sourceID);
    sourceVersion.load(item.sourceVersion);
    // An array of strings always encodes.
    sentencesJSON.load(writeJson(json::stringArray(item.sentences)));
    // The parameter hides the member of the same name, so `this->` is needed to reach the
    // relation.
    this->profile.set(profile);
}

const store::Entity &VoiceEvidence::staticEntity()
{
    // Built on the first call and shared afterwards, so every caller gets a reference to the same
    // description.
    static const store::Entity entity = store::EntityBuilder<VoiceEvidence>(QStringLiteral("VoiceEvidence"))
                                            .field("kindRaw", &VoiceEvidence::kindRaw)
                                            .field("sourceRaw", &VoiceEvidence::sourceRaw)
                                            .field("axisRaw", &VoiceEvidence::axisRaw)
                                            .field("modeRaw", &VoiceEvidence::modeRaw)
                                            .field("position", &VoiceEvidence::position)
                                            .field("weight", &VoiceEvidence::weight)
                                            .field("recordedAt", &VoiceEvidence::recordedAt)
                                            .field("sourceID", &VoiceEvidence::sourceID)
                                            .field("sourceVersion", &VoiceEvidence::sourceVersion)
                                            .field("sentencesJSON", &VoiceEvidence::sentencesJSON)
                                            .ownedBy("profile", &VoiceEvidence::profile)
                                            .build();
    return entity;
}
SCRIVET_REGISTER_RECORD(VoiceEvidence)

std::optional<VoiceEvidenceItem> VoiceEvidence::item() const
{
    const auto kind = enumFromRaw<VoiceEvidenceItem::Kind>(kindRaw());
    const auto source = enumFromRaw<VoiceEvidenceItem::Source>(sourceRaw());
    const auto axis = enumFromRaw<VoiceAxis>(axisRaw());
    // These three have no neutral fallback: the item's defaults (write, pair, plainOrnate) would
    // pass for a real measurement, so the whole item is given up instead.
    if (!kind || !source || !axis)
        return std::nullopt;
    VoiceEvidenceItem item;
    item.kind = *kind;
    item.source = *source;
    item.axis = *axis;
    const auto &sentences = sentencesJSON();
    if (sentences)
        item.sentences = json::tryDecode<QStringList>(*sentences, json::asStringArray).value_or(QStringList{});
    // A null column and an unrecognised string both end as nullopt, so a record rebuilt from this
    // item stores null and not the old string.
    item.mode = modeRaw() ? enumFromRaw<Mode>(*modeRaw()) : std::nullopt;
    item.position = position();
    item.weight = weight();
    item.recordedAt = recordedAt();
    item.sourceID = sourceID();
    item.sourceVersion = sourceVersion();
    return item;
}

} // namespace scrivet
