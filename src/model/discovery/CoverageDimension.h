#pragma once

#include "core/RawEnum.h"

#include <QString>

namespace scrivet {

// The dimension of the piece a working note serves, in case order.
enum class CoverageDimension {
    argument,
    tension,
    voice,
    audience,
    structure,
    context,
};

template <>
struct RawEnum<CoverageDimension> {
    static constexpr RawCase<CoverageDimension> cases[] = {
        {CoverageDimension::argument, "argument"},   {CoverageDimension::tension, "tension"},
        {CoverageDimension::voice, "voice"},         {CoverageDimension::audience, "audience"},
        {CoverageDimension::structure, "structure"}, {CoverageDimension::context, "context"},
    };
};

// "Argument", "Tension", ...
QString coverageDimensionLabel(CoverageDimension dimension);

} // namespace scrivet
