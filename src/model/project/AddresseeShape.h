#pragma once

#include "core/RawEnum.h"

namespace scrivet {

// Whether a piece has an addressee, and of what shape. `none` is a value of its
// own, distinct from no classification at all.
enum class AddresseeShape {
    none,
    namedRecipient,
    audience,
};

template <>
struct RawEnum<AddresseeShape> {
    static constexpr RawCase<AddresseeShape> cases[] = {
        {AddresseeShape::none, "none"},
        {AddresseeShape::namedRecipient, "namedRecipient"},
        {AddresseeShape::audience, "audience"},
    };
};

} // namespace scrivet
