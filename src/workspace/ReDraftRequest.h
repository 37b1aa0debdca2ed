#pragma once

#include <QUuid>
#include <optional>

namespace scrivet {

// Hand-off to the composition room: re-draft this piece from its concept material.
struct ReDraftRequest {
    QUuid projectID;
    std::optional<QUuid> promptID;

    friend bool operator==(const ReDraftRequest &, const ReDraftRequest &) = default;
};

} // namespace scrivet
