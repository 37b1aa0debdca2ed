#pragma once

#include "core/RawEnum.h"

#include <QString>

namespace scrivet {

// What kind of draft a version is.
enum class DraftKind {
    skeleton,
    fullDraft,
    pastedDraft,
};

template <>
struct RawEnum<DraftKind> {
    static constexpr RawCase<DraftKind> cases[] = {
        {DraftKind::skeleton, "skeleton"},
        {DraftKind::fullDraft, "fullDraft"},
        {DraftKind::pastedDraft, "pastedDraft"},
    };
};

// "Skeleton", "Full draft", "Pasted draft".
QString label(DraftKind kind);

} // namespace scrivet
