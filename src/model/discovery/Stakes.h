#pragma once

#include "core/RawEnum.h"

namespace scrivet {

// How much rides on a piece. A project keeps it as `stakesRaw`.
enum class Stakes { low, medium, high };

template <>
struct RawEnum<Stakes> {
    static constexpr RawCase<Stakes> cases[] = {
        {Stakes::low, "low"},
        {Stakes::medium, "medium"},
        {Stakes::high, "high"},
    };
};

} // namespace scrivet
