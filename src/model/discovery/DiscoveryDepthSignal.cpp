/*
 * Grades a beat map by two measures taken in one pass: mean distinctiveness and the number of
 * distinctive entries.
 */
#include "model/discovery/DiscoveryDepthSignal.h"

namespace scrivet {

namespace {

constexpr double distinctiveThreshold = 0.6;
constexpr double shallowBelow = 0.4;
constexpr double sufficientMean = 0.65;
constexpr qint64 sufficientCount = 3;

} // namespace

DiscoveryDepthSignal DiscoveryDepthSignal::from(const BeatMap &map)
{
    // Keeps the mean from dividing by zero; the default result is shallow with zeros.
    if (map.empty())
        return {};
    double sum = 0.0;
    qint64 distinctive = 0;
    for (const auto &[beat, satisfaction] : map) {
        sum += satisfaction.distinctiveness;
        if (satisfaction.distinctiveness >= distinctiveThreshold)
            ++distinctive;
    }
    const double mean = sum / static_cast<double>(map.size());
    Level level = Level::emerging;
    // Shallow is tested first. Four entries at 0.5 have no distinctive beat, so they are shallow;
    // two at 0.9 are emerging, as the count is below 3; three at 0.7 are sufficient.
    if (mean < shallowBelow || distinctive == 0)
        level = Level::shallow;
    else if (mean >= sufficientMean && distinctive >= sufficientCount)
        level = Level::sufficient;
    return DiscoveryDepthSignal{level, mean, distinctive};
}

} // namespace scrivet
