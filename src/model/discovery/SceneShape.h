#pragma once

#include "core/RawEnum.h"

namespace scrivet {

// One specific moment, or a characteristic recurring scene.
enum class SceneShape { punctual, recurring };

template <>
struct RawEnum<SceneShape> {
    static constexpr RawCase<SceneShape> cases[] = {
        {SceneShape::punctual, "punctual"},
        {SceneShape::recurring, "recurring"},
    };
};

} // namespace scrivet
