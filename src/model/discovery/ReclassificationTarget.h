#pragma once

#include "core/Json.h"
#include "model/project/Mode.h"
#include "model/project/WritingType.h"

#include <QJsonValue>
#include <QString>
#include <optional>

namespace scrivet {

// A proposed change of how the piece is classified; a field that is none
// leaves that part of the classification alone.
struct ReclassificationTarget {
    std::optional<Mode> proposedMode;
    std::optional<WritingType> proposedType;
    // A synthesized objective, in the writer's register.
    std::optional<QString> proposedObjective;
    // What in the writer's material supports the proposal.
    QString evidence;

    friend bool operator==(const ReclassificationTarget &, const ReclassificationTarget &) = default;

    // Optional keys are left out when none; "evidence" is required.
    Json toJson() const;
    static ReclassificationTarget fromJson(const QJsonValue &value);
};

} // namespace scrivet
