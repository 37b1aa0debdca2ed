/*
 * Defines how a kept passage is stored and how a new one is filled in. The entity description is
 * built once and shared by later calls. The constructor sets the id, text, label, prompt id and
 * creation time, but leaves the project link to be set separately.
 */
#include "model/critique/ReviewSnippet.h"

#include "core/Uuid.h"
#include "model/project/Project.h"

namespace scrivet {

using namespace Qt::StringLiterals;

const store::Entity &ReviewSnippet::staticEntity()
{
    static const store::Entity entity = store::EntityBuilder<ReviewSnippet>(u"ReviewSnippet"_s)
                                            .field("text", &ReviewSnippet::text)
                                            .field("sourceLabel", &ReviewSnippet::sourceLabel)
                                            .field("createdAt", &ReviewSnippet::createdAt)
                                            .field("promptID", &ReviewSnippet::promptID)
                                            .ownedBy("project", &ReviewSnippet::project)
                                            .build();
    return entity;
}
SCRIVET_REGISTER_RECORD(ReviewSnippet)

ReviewSnippet::ReviewSnippet() = default;

ReviewSnippet::ReviewSnippet(QString text, std::optional<QString> sourceLabel, std::optional<QUuid> promptID,
                             const Clock &clock)
    : store::Record(newUuid())
{
    // The by-value strings are moved into the fields, so the parameters must not be read after
    // this.
    this->text.load(std::move(text));
    this->sourceLabel.load(std::move(sourceLabel));
    createdAt.load(clock.now());
    this->promptID.load(promptID);
}

} // namespace scrivet
