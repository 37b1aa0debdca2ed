#pragma once

#include <atomic>

namespace scrivet::detail {

// How many draft-analysis computations have started, by kind, in this
// process: lets tests see that a burst of typing starts one run.
struct CompositionAnalysisRuns {
    std::atomic<int> aiTells{0};
    std::atomic<int> paperCheck{0};
    std::atomic<int> outline{0};
};
CompositionAnalysisRuns &compositionAnalysisRuns();

} // namespace scrivet::detail
