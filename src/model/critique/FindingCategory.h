#pragma once

#include "core/RawEnum.h"

#include <QString>

namespace scrivet {

// The kind of a critique finding, stored in `CritiqueFinding::categoryRaw`.
enum class FindingCategory {
    structural,
    argumentative,
    tonal,
    audience,
};

template <>
struct RawEnum<FindingCategory> {
    static constexpr RawCase<FindingCategory> cases[] = {
        {FindingCategory::structural, "structural"},
        {FindingCategory::argumentative, "argumentative"},
        {FindingCategory::tonal, "tonal"},
        {FindingCategory::audience, "audience"},
    };
};

// The category read from a stored raw string; anything unknown is structural.
FindingCategory findingCategoryOrStructural(QStringView raw);

// The capitalised label a queued finding shows ("STRUCTURAL", "TONAL", ...).
QString findingCategoryQueueLabel(FindingCategory category);

} // namespace scrivet
