/*
 * Staggers the labels of crowded dots, measuring each from its direct neighbour: 0, 10, 20, 40
 * give 0, 1, 2, 0.
 */
#include "voicelab/core/VoiceAxisDots.h"

namespace scrivet::VoiceAxisDots {

std::vector<int> labelSteps(const std::vector<double> &xs)
{
    std::vector<int> steps;
    steps.reserve(xs.size());
    // Testing i == 0 first keeps xs[i - 1] and steps.back() from being reached for the first dot.
    for (size_t i = 0; i < xs.size(); ++i)
        steps.push_back(i == 0 || xs[i] - xs[i - 1] >= clearance ? 0 : steps.back() + 1);
    return steps;
}

} // namespace scrivet::VoiceAxisDots
