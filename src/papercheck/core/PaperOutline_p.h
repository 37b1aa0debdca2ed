#pragma once

#include "papercheck/core/PaperOutline.h"

namespace scrivet::detail {

// The text after a heading's "#" marks as a label.
PaperOutline::Label headingLabel(const QString &text);

// A heading's place in the hierarchy: 8 × level + its key's depth (capped
// at 7); a smaller rank is a higher level.
int headingRank(int level, const std::optional<QString> &key);

} // namespace scrivet::detail
