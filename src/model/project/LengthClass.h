#pragma once

#include "core/RawEnum.h"

namespace scrivet {

// The expected length of a piece, as the discovery opener classified it.
enum class LengthClass {
    short_, // "short" and "long" are C++ keywords
    medium,
    long_,
};

template <>
struct RawEnum<LengthClass> {
    static constexpr RawCase<LengthClass> cases[] = {
        {LengthClass::short_, "short"},
        {LengthClass::medium, "medium"},
        {LengthClass::long_, "long"},
    };
};

} // namespace scrivet
