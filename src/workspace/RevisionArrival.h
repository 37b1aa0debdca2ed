#pragma once

#include <QUuid>
#include <optional>

namespace scrivet {

// Hand-off from the critique screen: the writer goes back to the draft with
// the findings of a reading.
struct RevisionArrival {
    QUuid projectID;
    // The draft the critique read.
    std::optional<QUuid> draftID;
    qint64 findingCount = 0;
    // The reading carries rubric standing.
    bool hasRubric = false;

    friend bool operator==(const RevisionArrival &, const RevisionArrival &) = default;
};

} // namespace scrivet
