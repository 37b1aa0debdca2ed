#pragma once

#include "model/critique/Recipient.h"

#include <optional>

namespace scrivet {

class Project;

// The reader the writer last chose or described for the piece: the newest
// kept reading's recipient that has reader text and was not drawn from the
// brief. Readings that do not decode are passed over.
std::optional<Recipient> latestChosenRecipient(const Project &project);

} // namespace scrivet
