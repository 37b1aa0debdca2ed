#pragma once

#include "core/Clock.h"
#include "store/Context.h"

namespace scrivet {

class VoiceProfile;

// The three steps that tidy the writer's voice samples at every launch, in
// this order. Each saves the store when it changed something.
namespace voiceLaunch {

// The first stored profile, or null when there is none.
VoiceProfile *firstProfile(store::Context &context);

// Moves the profile's single legacy sample text into a sample of its own
// (while the library has room; a full library keeps the text for later).
// When a stored sample already holds the text, the old field is only emptied.
void migrateLegacyVoiceSample(store::Context &context, const Clock &clock);
// Gives every sample with a blank title its file name without the extension,
// or "Untitled sample".
void fillBlankVoiceSampleTitles(store::Context &context);
// Gives every sample without a mode one from its kind of writing.
void fillMissingVoiceSampleModes(store::Context &context);

} // namespace voiceLaunch
} // namespace scrivet
