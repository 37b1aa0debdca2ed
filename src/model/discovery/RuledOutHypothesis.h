#pragma once

#include "model/discovery/ReclassificationTarget.h"

namespace scrivet {

// A reclassification the writer rejected; it is not offered again.
struct RuledOutHypothesis {
    ReclassificationTarget proposedSwap;
    qint64 rejectedAtTurn = 0;

    friend bool operator==(const RuledOutHypothesis &, const RuledOutHypothesis &) = default;

    // Both keys required.
    Json toJson() const;
    static RuledOutHypothesis fromJson(const QJsonValue &value);
};

} // namespace scrivet
