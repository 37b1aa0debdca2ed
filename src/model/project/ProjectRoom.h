#pragma once

#include "core/RawEnum.h"

namespace scrivet {

// The room a project was last visited in. `composition` stands for both the
// Assembly and the Composition rooms.
enum class ProjectRoom {
    concept_, // "concept" is a C++ keyword
    composition,
    critique,
};

template <>
struct RawEnum<ProjectRoom> {
    static constexpr RawCase<ProjectRoom> cases[] = {
        {ProjectRoom::concept_, "concept"},
        {ProjectRoom::composition, "composition"},
        {ProjectRoom::critique, "critique"},
    };
};

} // namespace scrivet
