#pragma once

#include "model/discovery/SurpriseThread.h"
#include "model/project/IntentBucket.h"

#include <QStringList>
#include <optional>
#include <set>
#include <vector>

namespace scrivet {

// The harvest of a transactional piece: intent, recipient, substance, tone and
// any drafts delivered during the interview.
struct TransactionalHarvest {
    std::set<IntentBucket> intentBuckets;
    QString intentOutcome;
    QString recipientGrain;
    QString recipientRelationship;
    // May be empty.
    QString recipientKnowledge;
    QString recipientPriorities;
    QString substanceContent;
    std::optional<QString> toneRegister;
    std::optional<QString> toneWarmth;
    std::optional<QString> toneVoice;
    // One complete text per variant the mentor delivered; none when none were.
    std::optional<QStringList> inlineDraftVariants;
    QString narrativeSummary;
    QStringList ruledOutDirections;
    std::vector<SurpriseThread> surpriseThreads;

    friend bool operator==(const TransactionalHarvest &, const TransactionalHarvest &) = default;

    Json toJson() const;
    static TransactionalHarvest fromJson(const QJsonValue &value);
};

} // namespace scrivet
