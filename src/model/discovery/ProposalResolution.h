#pragma once

#include "model/discovery/AmendedState.h"

#include <variant>

namespace scrivet {

// The writer's answer to a pending reclassification offer.
struct ProposalResolution {
    struct Confirm {
        friend bool operator==(const Confirm &, const Confirm &) = default;
    };
    struct Amend {
        AmendedState newState;
        friend bool operator==(const Amend &, const Amend &) = default;
    };
    struct Reject {
        friend bool operator==(const Reject &, const Reject &) = default;
    };

    std::variant<Confirm, Amend, Reject> answer;

    friend bool operator==(const ProposalResolution &, const ProposalResolution &) = default;

    // {"confirm":{}}, {"amend":{"newState":{...}}} or {"reject":{}}; keys that
    // name no case are not counted.
    Json toJson() const;
    static ProposalResolution fromJson(const QJsonValue &value);
};

} // namespace scrivet
