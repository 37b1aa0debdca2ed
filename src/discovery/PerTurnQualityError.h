#pragma once

#include "discovery/SilentModelError.h"

namespace scrivet {

// Why the per-turn quality layer gave no signal. It has no sentence for the
// writer: it is never shown, and the interview goes on without the signal.
// A failed evaluateTurn future is read with `fromFailure`.
class PerTurnQualityError : public SilentModelError<PerTurnQualityError> {
    using SilentModelError::SilentModelError;
    friend SilentModelError;
};

} // namespace scrivet
