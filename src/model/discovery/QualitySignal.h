#pragma once

#include "model/discovery/BeatMap.h"
#include "model/discovery/Contradiction.h"
#include "model/discovery/ProposalResolution.h"
#include "model/discovery/ReclassificationTarget.h"

#include <QStringList>
#include <optional>
#include <variant>
#include <vector>

namespace scrivet {

// The per-turn quality layer's verdict on the writer's latest material.
struct QualitySignal {
    // Where the mentor goes next.
    struct Routing {
        // Ask next about this beat.
        struct Probe {
            BeatID beat = BeatID::anchor;
            friend bool operator==(const Probe &, const Probe &) = default;
        };
        // Put a reclassification offer to the writer.
        struct Reclassify {
            ReclassificationTarget target;
            friend bool operator==(const Reclassify &, const Reclassify &) = default;
        };
        // Move on.
        struct Proceed {
            friend bool operator==(const Proceed &, const Proceed &) = default;
        };

        std::variant<Proceed, Probe, Reclassify> next;

        friend bool operator==(const Routing &, const Routing &) = default;

        // {"probe":{"_0":beat}}, {"reclassify":{"target":{...}}} or
        // {"proceed":{}}; keys that name no case are not counted.
        Json toJson() const;
        static Routing fromJson(const QJsonValue &value);
    };

    Routing routing;
    std::vector<BeatID> satisfiedBeats;
    BeatMap beatSatisfactionUpdates;
    std::vector<Contradiction> contradictions;
    std::optional<QString> insufficiencyReason;
    // From 0.0 to 1.0.
    double confidenceLevel = 0.0;
    // Free tags for the shape of the material, most salient first.
    QStringList materialShape;
    std::optional<ProposalResolution> proposalResolution;
    std::optional<QString> deepeningPrompt;

    friend bool operator==(const QualitySignal &, const QualitySignal &) = default;

    // Optional keys are left out when none; a bad part fails the whole signal.
    Json toJson() const;
    static QualitySignal fromJson(const QJsonValue &value);
};

} // namespace scrivet
