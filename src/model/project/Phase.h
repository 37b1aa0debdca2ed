#pragma once

#include "core/RawEnum.h"

#include <QStringView>

namespace scrivet {

// The phase of work of a project and of each of its prompts, in order.
enum class Phase {
    discovery,
    assembly,
    composition,
};

template <>
struct RawEnum<Phase> {
    static constexpr RawCase<Phase> cases[] = {
        {Phase::discovery, "discovery"},
        {Phase::assembly, "assembly"},
        {Phase::composition, "composition"},
    };
};

// "assembly" and "composition" give those phases; any other text, absent
// included, gives `discovery`.
Phase phaseOrDiscovery(QStringView raw);

} // namespace scrivet
