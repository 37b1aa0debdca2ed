#pragma once

#include "model/discovery/PromptFit.h"

#include <QUuid>
#include <vector>

namespace scrivet {

// What a scoring run found for one working note: its fit for each prompt the
// reply named (at most one per prompt, in the reply's order) and whether more
// than one of them scores 0.6 or more.
struct NoteFitResult {
    QUuid noteID;
    std::vector<PromptFit> fits;
    bool splitDecision = false;

    friend bool operator==(const NoteFitResult &, const NoteFitResult &) = default;
};

} // namespace scrivet
