#pragma once

#include "core/Clock.h"
#include "model/discovery/DiscoveryHarvest.h"
#include "model/project/Project.h"
#include "store/Context.h"

#include <QByteArray>
#include <QDateTime>
#include <QUuid>
#include <optional>

namespace scrivet {

// One harvest of a discovery interview, stored in the project and scoped to
// the prompt the interview was for. Readers use the newest by createdAt.
class DiscoveryHarvestRecord final : public store::Record {
    SCRIVET_RECORD(DiscoveryHarvestRecord)

public:
    static constexpr bool promptScoped = true;

    // As read from the store.
    DiscoveryHarvestRecord();
    // A fresh record of the harvest, taken now; harvestJSON is absent when the
    // harvest cannot be encoded.
    DiscoveryHarvestRecord(const DiscoveryHarvest &harvest, Mode mode, std::optional<QUuid> promptID, Project *project,
                           const Clock &clock);

    store::Field<std::optional<QByteArray>> harvestJSON{this};
    // Kept for the record, not read back.
    store::Field<QString> modeRaw{this};
    store::Field<QDateTime> createdAt{this};
    store::Field<std::optional<QUuid>> promptID{this};
    store::ToOne<Project> project{this};

    // None when absent or undecodable; the stored bytes are left as they are.
    std::optional<DiscoveryHarvest> harvest() const;
};

} // namespace scrivet
