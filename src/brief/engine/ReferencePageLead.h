#pragma once

#include "brief/engine/ReferencePageKind.h"

#include <optional>

namespace scrivet {

// What a reference page's first two lines say on their own: that the page is
// blank, the kind its heading names or a body page its opening starts, or
// nothing, when the page carries on as the page before it does.
struct ReferencePageLead {
    bool blank = false;
    std::optional<ReferencePageKind> kind;

    friend bool operator==(const ReferencePageLead &, const ReferencePageLead &) = default;
};

} // namespace scrivet
