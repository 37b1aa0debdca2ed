#pragma once

#include "core/Clock.h"
#include "model/project/ParagraphOrigin.h"
#include "model/project/Project.h"
#include "store/Context.h"

namespace scrivet {

// One paragraph of the working draft of a prompt.
class Paragraph final : public store::Record {
    SCRIVET_RECORD(Paragraph)

public:
    static constexpr bool promptScoped = true;

    // As read from the store.
    Paragraph();
    // A fresh id, createdAt and updatedAt at the clock's time; the creator
    // then sets promptID, originRaw and project.
    Paragraph(QString content, qint64 orderIndex, const Clock &clock);

    store::Field<QString> content{this};
    store::Field<qint64> orderIndex{this};
    store::Field<QDateTime> createdAt{this};
    store::Field<QDateTime> updatedAt{this};
    store::Field<std::optional<QUuid>> promptID{this};
    store::Field<std::optional<QString>> originRaw{this};
    store::ToOne<Project> project{this};

    // Absent or unknown reads as no origin.
    std::optional<ParagraphOrigin> origin() const;
    void setOrigin(ParagraphOrigin origin);
    // Written or edited by the writer; a paragraph without an origin is not.
    bool isWritersOwn() const;
};

} // namespace scrivet
