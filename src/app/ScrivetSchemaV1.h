#pragma once

#include "store/Entity.h"

#include <vector>

namespace scrivet {

// The one versioned schema of the store (version 1.0.0): its 23 record types
// in their fixed order. Naming them here also links every record type into
// the program, so the store creates all their tables.
struct ScrivetSchemaV1 {
    static std::vector<const store::Entity *> models();
};

} // namespace scrivet
