#pragma once

#include <vector>

namespace scrivet::VoiceAxisDots {

// The minimum distance, in points, at which a kind's dot label needs no step down.
inline constexpr double clearance = 16;

// How many places each dot's label is pushed down, for dots at the given x
// positions in ascending order: 0 for the first and for any dot at least
// 16 pt right of the one before, else one more than the one before.
std::vector<int> labelSteps(const std::vector<double> &xs);

} // namespace scrivet::VoiceAxisDots
