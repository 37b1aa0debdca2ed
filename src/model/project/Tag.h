#pragma once

#include "model/project/Project.h"
#include "model/project/TagColor.h"
#include "store/Context.h"

namespace scrivet {

// A named, coloured label of the library, shared between projects.
class Tag final : public store::Record {
    SCRIVET_RECORD(Tag)

public:
    Tag();
    Tag(QUuid id, QString name, TagColor color, QDateTime createdAt);

    store::Field<QString> name{this};
    store::Field<std::optional<QString>> colorRaw{this};
    store::Field<QDateTime> createdAt{this};
    store::ManyToMany<Project> projects{this, &Project::tagLinks};

    // An absent or unknown colour reads as `neutral`.
    TagColor color() const;
};

} // namespace scrivet
