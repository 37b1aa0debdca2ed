#pragma once

#include "model/discovery/SceneShape.h"
#include "model/discovery/SurpriseThread.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace scrivet {

// The harvest of a narrative piece: scene, details, stakes, resonance.
struct NarrativeHarvest {
    QString anchorScene;
    SceneShape sceneShape = SceneShape::punctual;
    QStringList sensoryDetails;
    QStringList behavioralDetails;
    std::optional<QStringList> cognitiveDetails;
    QString internalStakes;
    QString externalStakes;
    // Empty when the moment is its own meaning.
    QString resonancePoint;
    QString objective;
    QString narrativeSummary;
    QStringList ruledOutDirections;
    // Most surprising first.
    std::vector<SurpriseThread> surpriseThreads;

    friend bool operator==(const NarrativeHarvest &, const NarrativeHarvest &) = default;

    Json toJson() const;
    static NarrativeHarvest fromJson(const QJsonValue &value);
};

} // namespace scrivet
