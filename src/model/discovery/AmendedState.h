#pragma once

#include "core/Json.h"
#include "model/project/Mode.h"
#include "model/project/Modifier.h"
#include "model/project/WritingType.h"

#include <QJsonValue>
#include <QString>
#include <optional>
#include <set>

namespace scrivet {

// The writer's correction of a reclassification offer: only the corrected
// fields are present; none means unchanged.
struct AmendedState {
    std::optional<Mode> mode;
    std::optional<WritingType> type;
    std::optional<QString> objective;
    std::optional<std::set<Modifier>> modifiers;

    friend bool operator==(const AmendedState &, const AmendedState &) = default;

    // Every key optional; "modifiers" is an array of raw strings.
    Json toJson() const;
    static AmendedState fromJson(const QJsonValue &value);
};

} // namespace scrivet
