#pragma once

#include "model/discovery/EvidenceItem.h"
#include "model/discovery/SurpriseThread.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace scrivet {

// The harvest of an analytical piece: claim, evidence, counter-tension, angle,
// reader stakes.
struct AnalyticalHarvest {
    QString claimText;
    // For a school assignment, its subtype as free text.
    std::optional<QString> claimSubtype;
    std::vector<EvidenceItem> evidenceItems;
    // None when the writer engaged a self-tension instead.
    std::optional<QString> counterPosition;
    // None when the writer engaged an external counter instead.
    std::optional<QString> selfTension;
    QString distinctiveAngle;
    QString readerStakes;
    std::optional<QString> promptAnchor;
    QString narrativeSummary;
    QStringList ruledOutDirections;
    std::vector<SurpriseThread> surpriseThreads;

    friend bool operator==(const AnalyticalHarvest &, const AnalyticalHarvest &) = default;

    Json toJson() const;
    static AnalyticalHarvest fromJson(const QJsonValue &value);
};

} // namespace scrivet
