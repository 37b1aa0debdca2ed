/*
 * Collects the covered dimensions of a set of notes and lists what is left. Duplicates collapse in
 * the set.
 */
#include "model/discovery/CoverageMap.h"

namespace scrivet {

CoverageMap CoverageMap::fromDimensions(const std::vector<std::optional<CoverageDimension>> &dimensions)
{
    CoverageMap map;
    for (const auto &dimension : dimensions) {
        if (dimension)
            map.covered.insert(*dimension);
    }
    return map;
}

std::vector<CoverageDimension> CoverageMap::openDimensions() const
{
    std::vector<CoverageDimension> open;
    // Walks the case table, which fixes the result's order: with tension and voice covered, it
    // gives argument, audience, structure, context.
    for (const auto &c : RawEnum<CoverageDimension>::cases) {
        if (!covered.contains(c.value))
            open.push_back(c.value);
    }
    return open;
}

} // namespace scrivet
