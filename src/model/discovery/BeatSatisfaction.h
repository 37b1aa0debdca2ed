#pragma once

#include "core/Json.h"
#include "model/discovery/BeatID.h"

#include <QJsonValue>
#include <QString>
#include <map>

namespace scrivet {

// How far one beat of the piece is satisfied.
struct BeatSatisfaction {
    BeatID beat = BeatID::anchor;
    bool satisfied = false;
    // From 0.0 to 1.0.
    double distinctiveness = 0.0;
    // Sub-axis name ("sensory", "who", ...) to whether that sub-axis is present.
    std::map<QString, bool> partial;

    friend bool operator==(const BeatSatisfaction &, const BeatSatisfaction &) = default;

    // {"beat": ..., "satisfied": ..., "distinctiveness": ..., "partial": {...}},
    // all four keys required.
    Json toJson() const;
    static BeatSatisfaction fromJson(const QJsonValue &value);
};

} // namespace scrivet
