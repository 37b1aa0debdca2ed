#pragma once

#include "workspace/CompositionOpening.h"

#include <QUuid>
#include <optional>

namespace scrivet {

// Hand-off to the composition room: open this piece and prompt this way.
struct CompositionOpeningRequest {
    QUuid projectID;
    std::optional<QUuid> promptID;
    CompositionOpening opening;

    friend bool operator==(const CompositionOpeningRequest &, const CompositionOpeningRequest &) = default;
};

} // namespace scrivet
