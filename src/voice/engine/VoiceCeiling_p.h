#pragma once

#include "voice/engine/VoiceCeiling.h"

#include <functional>
#include <optional>

namespace scrivet::detail {

// The scorer over the compiled-in word list, read now; none when the list
// cannot be read.
std::optional<VoiceCeiling::Scorer> readShippedScorer();

// Starts the process-wide read again on the work pool, with `read` in place
// of readShippedScorer: VoiceCeiling::sharedScorerRead() gives the new read
// from now on. Scorers of earlier reads stay valid.
void restartSharedScorerRead(std::function<std::optional<VoiceCeiling::Scorer>()> read);
// Takes the process back to before the list was asked for: the next
// VoiceCeiling::sharedScorerRead() starts the compiled-in list's read. Scorers
// of earlier reads stay valid.
void forgetSharedScorerRead();
// Whether the process-wide read has been started.
bool sharedScorerReadStarted();

} // namespace scrivet::detail
