#pragma once

#include "core/RawEnum.h"

#include <QString>

namespace scrivet {

// The role of a brief document. Case order matters: the merged checklist
// takes the documents in this order.
enum class BriefRole {
    prompt,
    rubric,
    reference,
};

template <>
struct RawEnum<BriefRole> {
    static constexpr RawCase<BriefRole> cases[] = {
        {BriefRole::prompt, "prompt"},
        {BriefRole::rubric, "rubric"},
        {BriefRole::reference, "reference"},
    };
};

// A stored role that names no role counts as a rubric.
BriefRole briefRoleOrRubric(QStringView raw);

// "Assignment", "Rubric" or "Reference".
QString briefRoleLabel(BriefRole role);

} // namespace scrivet
