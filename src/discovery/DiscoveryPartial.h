#pragma once

#include "discovery/DiscoveryTurn.h"

#include <QString>
#include <variant>

namespace scrivet {

// One event of a parsed mentor-turn stream.
struct DiscoveryPartial {
    // A piece of the raw reply exactly as received, tags included.
    struct TextDelta {
        QString text;
        friend bool operator==(const TextDelta &, const TextDelta &) = default;
    };
    struct FollowUp {
        QString text;
        friend bool operator==(const FollowUp &, const FollowUp &) = default;
    };
    struct Sufficiency {
        InterviewSufficiency level = InterviewSufficiency::insufficient;
        QString reason;
        friend bool operator==(const Sufficiency &, const Sufficiency &) = default;
    };
    struct CurrentBeat {
        BeatID beat = BeatID::anchor;
        friend bool operator==(const CurrentBeat &, const CurrentBeat &) = default;
    };
    struct ProposedObjective {
        QString text;
        friend bool operator==(const ProposedObjective &, const ProposedObjective &) = default;
    };
    // The whole turn, once the reply has ended.
    struct Completed {
        DiscoveryTurn turn;
        friend bool operator==(const Completed &, const Completed &) = default;
    };

    std::variant<TextDelta, FollowUp, Sufficiency, CurrentBeat, ProposedObjective, Completed> value;

    friend bool operator==(const DiscoveryPartial &, const DiscoveryPartial &) = default;
};

} // namespace scrivet
