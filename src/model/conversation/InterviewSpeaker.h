#pragma once

#include "core/RawEnum.h"

namespace scrivet {

// Who spoke in a conversation turn. Stored and sent as its raw string.
enum class InterviewSpeaker {
    mentor,
    writer,
};

template <>
struct RawEnum<InterviewSpeaker> {
    static constexpr RawCase<InterviewSpeaker> cases[] = {
        {InterviewSpeaker::mentor, "mentor"},
        {InterviewSpeaker::writer, "writer"},
    };
};

} // namespace scrivet
