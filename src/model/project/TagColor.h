/*
 * Defines the tag colours and the raw string of each, by which a stored colour is turned back into
 * its case.
 */
#pragma once

#include "core/RawEnum.h"

namespace scrivet {

// The colour of a library tag.
enum class TagColor {
    neutral,
    green,
    ochre,
    blue,
    plum,
};

template <>
struct RawEnum<TagColor> {
    static constexpr RawCase<TagColor> cases[] = {
        {TagColor::neutral, "neutral"}, {TagColor::green, "green"}, {TagColor::ochre, "ochre"},
        {TagColor::blue, "blue"},       {TagColor::plum, "plum"},
    };
};

} // namespace scrivet
