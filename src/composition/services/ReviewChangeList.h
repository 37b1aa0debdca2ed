#pragma once

#include "composition/services/ProposedReviewChange.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace scrivet {

// The parsed reply of a review pass: the usable changes, a sentence for each
// one left out, and whether the reply finished properly.
struct ReviewChangeList {
    // In the order they appeared.
    std::vector<ProposedReviewChange> changes;
    // One sentence per change left out, in order.
    QStringList dropped;
    // The list was not closed, the last change was cut off, or the reply
    // stopped at the token limit.
    bool incomplete = false;
    // The reply held "<changes>".
    bool sawChangesTag = false;
    // The whole reply text as received.
    QString raw;

    friend bool operator==(const ReviewChangeList &, const ReviewChangeList &) = default;
};

} // namespace scrivet
