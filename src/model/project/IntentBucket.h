#pragma once

#include "core/RawEnum.h"

namespace scrivet {

// What a transactional piece wants from its reader: to act, to feel, to know.
enum class IntentBucket {
    do_, // "do" is a C++ keyword
    feel,
    know,
};

template <>
struct RawEnum<IntentBucket> {
    static constexpr RawCase<IntentBucket> cases[] = {
        {IntentBucket::do_, "do"},
        {IntentBucket::feel, "feel"},
        {IntentBucket::know, "know"},
    };
};

} // namespace scrivet
