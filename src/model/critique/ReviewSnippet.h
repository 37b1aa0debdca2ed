#pragma once

#include "core/Clock.h"
#include "store/Context.h"

#include <QUuid>
#include <optional>

namespace scrivet {

class Project;

// A passage kept for review, with a label of where it came from.
class ReviewSnippet final : public store::Record {
    SCRIVET_RECORD(ReviewSnippet)

public:
    static constexpr bool promptScoped = true;

    ReviewSnippet();
    ReviewSnippet(QString text, std::optional<QString> sourceLabel, std::optional<QUuid> promptID, const Clock &clock);

    store::Field<QString> text{this};
    store::Field<std::optional<QString>> sourceLabel{this};
    store::Field<QDateTime> createdAt{this};
    store::Field<std::optional<QUuid>> promptID{this};
    store::ToOne<Project> project{this};
};

} // namespace scrivet
