#pragma once

namespace scrivet {

// The reduce-motion setting: when on, controls jump to their end state
// instead of animating. Off by default, and set at start from the desktop's
// own setting; on in test hosts (SCRIVET_TEST_HOST), so tests never wait for
// an animation. Read and set on the main thread.
bool reduceMotion();
void setReduceMotion(bool on);

} // namespace scrivet
