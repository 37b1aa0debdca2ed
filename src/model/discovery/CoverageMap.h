#pragma once

#include "model/discovery/CoverageDimension.h"

#include <optional>
#include <set>
#include <vector>

namespace scrivet {

// Which dimensions the working notes of a piece already cover.
struct CoverageMap {
    std::set<CoverageDimension> covered;

    // The map of notes with these dimensions; a note without one adds nothing.
    static CoverageMap fromDimensions(const std::vector<std::optional<CoverageDimension>> &dimensions);
    static CoverageMap empty() { return {}; }

    // The dimensions not covered, in case order.
    std::vector<CoverageDimension> openDimensions() const;

    friend bool operator==(const CoverageMap &, const CoverageMap &) = default;
};

} // namespace scrivet
