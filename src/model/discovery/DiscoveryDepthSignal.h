#pragma once

#include "model/discovery/BeatMap.h"

namespace scrivet {

// A beat map summarised as the depth the concept room's meter shows.
struct DiscoveryDepthSignal {
    enum class Level { shallow, emerging, sufficient };

    Level level = Level::shallow;
    // Mean distinctiveness over the map's entries.
    double aggregateDistinctiveness = 0.0;
    // Entries whose distinctiveness is at least 0.6.
    qint64 distinctiveBeatCount = 0;

    friend bool operator==(const DiscoveryDepthSignal &, const DiscoveryDepthSignal &) = default;

    static DiscoveryDepthSignal from(const BeatMap &map);
};

} // namespace scrivet
