#pragma once

#include "discovery/SilentModelError.h"

namespace scrivet {

// Why the discovery harvest gave no harvest. It has no sentence for the
// writer: it is never shown, and the interview goes on without the harvest.
// A failed extractHarvest future is read with `fromFailure`.
class BeatSummaryError : public SilentModelError<BeatSummaryError> {
    using SilentModelError::SilentModelError;
    friend SilentModelError;
};

} // namespace scrivet
