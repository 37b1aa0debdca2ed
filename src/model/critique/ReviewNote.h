#pragma once

#include "core/Clock.h"
#include "store/Context.h"

#include <QUuid>
#include <optional>

namespace scrivet {

class Project;

// A note of the writer's for the next review pass; without a quoted excerpt
// it stands for the whole piece.
class ReviewNote final : public store::Record {
    SCRIVET_RECORD(ReviewNote)

public:
    static constexpr bool promptScoped = true;

    ReviewNote();
    ReviewNote(std::optional<QString> quotedExcerpt, QString note, std::optional<qint64> sourceParagraphIndex,
               std::optional<QUuid> promptID, const Clock &clock);

    store::Field<std::optional<QString>> quotedExcerpt{this};
    store::Field<QString> note{this};
    store::Field<std::optional<qint64>> sourceParagraphIndex{this};
    store::Field<QDateTime> createdAt{this};
    store::Field<std::optional<QUuid>> promptID{this};
    store::ToOne<Project> project{this};
};

} // namespace scrivet
