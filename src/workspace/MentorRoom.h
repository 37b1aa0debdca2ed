#pragma once

#include "core/RawEnum.h"

namespace scrivet {

// The room the mentor is in.
enum class MentorRoom {
    concept_, // "concept" is a C++ keyword
    composition,
    assembly,
    critique,
};

template <>
struct RawEnum<MentorRoom> {
    static constexpr RawCase<MentorRoom> cases[] = {
        {MentorRoom::concept_, "concept"},
        {MentorRoom::composition, "composition"},
        {MentorRoom::assembly, "assembly"},
        {MentorRoom::critique, "critique"},
    };
};

} // namespace scrivet
