#pragma once

#include "model/project/Mode.h"
#include "model/project/Modifier.h"
#include "model/project/WritingType.h"

#include <optional>
#include <set>

namespace scrivet {

// What the opener's classification says of an imported draft: the three
// values the import takes from it.
struct ImportClassification {
    std::optional<WritingType> writingType;
    std::optional<Mode> mode;
    std::set<Modifier> modifiers;
    bool operator==(const ImportClassification &) const = default;
};

} // namespace scrivet
