/*
 * Stores a harvest as encoded bytes with its mode, time, prompt and owning project, and decodes it
 * again on demand. The entity description ties each field to the name it is stored under.
 */
#include "model/discovery/DiscoveryHarvestRecord.h"

#include "core/Uuid.h"

namespace scrivet {

DiscoveryHarvestRecord::DiscoveryHarvestRecord() = default;

DiscoveryHarvestRecord::DiscoveryHarvestRecord(const DiscoveryHarvest &harvest, Mode mode,
                                               std::optional<QUuid> promptID, Project *project, const Clock &clock)
    : store::Record(newUuid())
{
    harvestJSON.load(harvest.encode());
    // Comes from the mode argument, not from harvest.mode(); the two are not compared here.
    modeRaw.load(rawValue(mode));
    createdAt.load(clock.now());
    // The parameters promptID and project hide the fields of the same name, hence this->.
    this->promptID.load(promptID);
    this->project.set(project);
}

const store::Entity &DiscoveryHarvestRecord::staticEntity()
{
    // Built on the first call and shared by later ones.
    static const store::Entity entity =
        store::EntityBuilder<DiscoveryHarvestRecord>(QStringLiteral("DiscoveryHarvestRecord"))
            .field("harvestJSON", &DiscoveryHarvestRecord::harvestJSON)
            .field("modeRaw", &DiscoveryHarvestRecord::modeRaw)
            .field("createdAt", &DiscoveryHarvestRecord::createdAt)
            .field("promptID", &DiscoveryHarvestRecord::promptID)
            .ownedBy("project", &DiscoveryHarvestRecord::project)
            .build();
    return entity;
}
SCRIVET_REGISTER_RECORD(DiscoveryHarvestRecord)

std::optional<DiscoveryHarvest> DiscoveryHarvestRecord::harvest() const
{
    // Absent bytes and bytes that fail to decode both give none, so a caller cannot tell them
    // apart here.
    const auto &bytes = harvestJSON();
    return bytes ? DiscoveryHarvest::decode(*bytes) : std::nullopt;
}

} // namespace scrivet
