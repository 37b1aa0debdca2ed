#pragma once

#include "model/discovery/AnalyticalHarvest.h"
#include "model/discovery/NarrativeHarvest.h"
#include "model/discovery/TransactionalHarvest.h"
#include "model/project/Mode.h"

#include <QByteArray>
#include <optional>
#include <variant>

namespace scrivet {

// The structured harvest of a finished discovery interview, shaped by the
// piece's mode.
struct DiscoveryHarvest {
    std::variant<NarrativeHarvest, AnalyticalHarvest, TransactionalHarvest> kind;

    friend bool operator==(const DiscoveryHarvest &, const DiscoveryHarvest &) = default;

    // The mode whose case the harvest is.
    Mode mode() const;
    // The highest-scoring surprise thread; the earliest among equal scores.
    std::optional<SurpriseThread> topSurpriseThread() const;

    // {"narrative"|"analytical"|"transactional": {"_0": harvest}}; keys that
    // name no case are ignored.
    Json toJson() const;
    static DiscoveryHarvest fromJson(const QJsonValue &value);
    // No bytes when the harvest cannot be encoded.
    std::optional<QByteArray> encode() const;
    static std::optional<DiscoveryHarvest> decode(const QByteArray &bytes);
};

} // namespace scrivet
