#pragma once

namespace scrivet {

// Where the Voice Lab opens next.
enum class VoiceLabDestination {
    sitting,
    portrait,
    mirror,
    tray,
};

} // namespace scrivet
