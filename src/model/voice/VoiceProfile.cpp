/*
 * Maps a profile record onto its store fields and turns two JSON byte fields into typed decisions
 * and a typed reading. Nothing decoded is cached here: the getters decode the current bytes on
 * every call, and the setters write a whole encoded value over them.
 */
#include "model/voice/VoiceProfile.h"

#include "model/UndecodableJson.h"

namespace scrivet {

VoiceProfile::VoiceProfile() = default;

VoiceProfile::VoiceProfile(QUuid id, std::optional<QDateTime> populatedAt, QString sampleText, QDateTime updatedAt)
    : store::Record(id)
{
    this->populatedAt.load(std::move(populatedAt));
    this->sampleText.load(std::move(sampleText));
    this->updatedAt.load(std::move(updatedAt));
}

// The entity is built on the first call and shared afterwards. The samples and evidence lists are
// not registered here; a sample declares its own side of the link through ownedBy.
const store::Entity &VoiceProfile::staticEntity()
{
    static const store::Entity entity = store::EntityBuilder<VoiceProfile>(QStringLiteral("VoiceProfile"))
                                            .field("populatedAt", &VoiceProfile::populatedAt)
                                            .field("sampleText", &VoiceProfile::sampleText)
                                            .field("analysisJSON", &VoiceProfile::analysisJSON)
                                            .field("dimensionStancesJSON", &VoiceProfile::dimensionStancesJSON)
                                            .field("decisionsJSON", &VoiceProfile::decisionsJSON)
                                            .field("readingJSON", &VoiceProfile::readingJSON)
                                            .field("updatedAt", &VoiceProfile::updatedAt)
                                            .build();
    return entity;
}
SCRIVET_REGISTER_RECORD(VoiceProfile)

VoiceDecisions VoiceProfile::decisions() const
{
    const auto &bytes = decisionsJSON();
    if (!bytes)
        return {};
    return VoiceDecisions::decode(*bytes).value_or(VoiceDecisions{});
}

bool VoiceProfile::setDecisions(const VoiceDecisions &decisions)
{
    const auto &stored = decisionsJSON();
    // Evaluation order matters: decoding runs only when bytes exist, and keepUndecodableJson only
    // when decoding fails. Absent or readable bytes therefore go straight to the overwrite below.
    if (stored && !VoiceDecisions::decode(*stored) && !keepUndecodableJson(*this, "decisionsJSON", *stored))
        return false;
    decisionsJSON.set(decisions.encode());
    return true;
}

std::optional<VoicePortraitReading> VoiceProfile::reading() const
{
    const auto &bytes = readingJSON();
    return bytes ? VoicePortraitReading::decode(*bytes) : std::nullopt;
}

void VoiceProfile::setReading(const std::optional<VoicePortraitReading> &reading)
{
    const auto &stored = readingJSON();
    if (stored && !VoicePortraitReading::decode(*stored) && !keepUndecodableJson(*this, "readingJSON", *stored))
        return;
    // Passing none stores none, which reading() reports just as it reports bytes it cannot decode.
    readingJSON.set(reading ? reading->encode() : std::nullopt);
}

} // namespace scrivet
