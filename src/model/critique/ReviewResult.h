#pragma once

#include "core/Clock.h"
#include "store/Context.h"

#include <QStringList>
#include <QUuid>
#include <optional>

namespace scrivet {

class Project;

// The outcome of one review pass; it owns one ReviewChange per proposed
// paragraph change.
class ReviewResult final : public store::Record {
    SCRIVET_RECORD(ReviewResult)

public:
    static constexpr bool promptScoped = true;

    ReviewResult();
    // `revisedDraft` is the mentor's reply as it arrived.
    ReviewResult(QString revisedDraft, const Clock &clock);

    store::Field<QString> revisedDraft{this};
    store::Field<QDateTime> createdAt{this};
    store::Field<std::optional<QUuid>> promptID{this};
    store::ToOne<Project> project{this};
    store::Field<bool> incomplete{this, false};
    // One line per change left out, joined by "\n".
    store::Field<QString> droppedReport{this};
    store::Field<std::optional<QString>> requestNote{this};
    store::ToMany<class ReviewChange> changes{this, "result"};

    // The lines of droppedReport, empty lines left out.
    QStringList droppedItems() const;
    // The changes in ascending orderIndex, the order they are listed and applied in.
    QList<ReviewChange *> orderedChanges() const;
};

} // namespace scrivet
