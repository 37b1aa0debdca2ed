#pragma once

#include "model/discovery/DiscoveryHarvest.h"
#include "model/discovery/ProjectContext.h"

#include <QFuture>

namespace scrivet {

// What lifts a finished discovery interview's load-bearing material into its
// structured harvest.
class BeatSummaryExtracting {
public:
    virtual ~BeatSummaryExtracting() = default;

    // The harvest of the interview in `context`, of the case matching its
    // mode. Fails with BeatSummaryError (a failure of the model call arrives
    // as its LLMError: see BeatSummaryError::fromFailure). Cancelling the
    // future cancels the call.
    virtual QFuture<DiscoveryHarvest> extractHarvest(const ProjectContext &context) = 0;
};

} // namespace scrivet
