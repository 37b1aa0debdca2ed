#pragma once

#include "model/discovery/ReclassificationTarget.h"

#include <QByteArray>

namespace scrivet {

// A reclassification offer put to the writer and not yet answered.
struct PendingProposal {
    ReclassificationTarget target;
    qint64 proposedAtTurn = 0;
    // Empty when no question text was given.
    QString composedQuestion;

    friend bool operator==(const PendingProposal &, const PendingProposal &) = default;

    // All three keys required.
    Json toJson() const;
    static PendingProposal fromJson(const QJsonValue &value);
};

} // namespace scrivet
