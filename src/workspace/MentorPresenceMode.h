#pragma once

#include "core/RawEnum.h"

namespace scrivet {

// How the mentor is present at this moment.
enum class MentorPresenceMode {
    listening,
    thinking,
    quiet,
};

template <>
struct RawEnum<MentorPresenceMode> {
    static constexpr RawCase<MentorPresenceMode> cases[] = {
        {MentorPresenceMode::listening, "listening"},
        {MentorPresenceMode::thinking, "thinking"},
        {MentorPresenceMode::quiet, "quiet"},
    };
};

} // namespace scrivet
