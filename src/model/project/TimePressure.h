/*
 * Defines three levels of urgency and pairs each with the raw string that stands for it.
 */
#pragma once

#include "core/RawEnum.h"

namespace scrivet {

// How urgent a piece is.
enum class TimePressure {
    none,
    medium,
    high,
};

template <>
struct RawEnum<TimePressure> {
    static constexpr RawCase<TimePressure> cases[] = {
        {TimePressure::none, "none"},
        {TimePressure::medium, "medium"},
        {TimePressure::high, "high"},
    };
};

} // namespace scrivet
