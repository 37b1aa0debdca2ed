#pragma once

#include "core/RawEnum.h"

namespace scrivet {

// The rhetorical mode of a piece, which drives the interview's beat skeleton.
// `ambiguous` marks a mode the interview has still to resolve.
enum class Mode {
    narrative,
    analytical,
    transactional,
    artistic,
    reflective,
    ambiguous,
};

template <>
struct RawEnum<Mode> {
    static constexpr RawCase<Mode> cases[] = {
        {Mode::narrative, "narrative"}, {Mode::analytical, "analytical"}, {Mode::transactional, "transactional"},
        {Mode::artistic, "artistic"},   {Mode::reflective, "reflective"}, {Mode::ambiguous, "ambiguous"},
    };
};

} // namespace scrivet
