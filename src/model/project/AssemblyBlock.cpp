/*
 * Defines the stored record for one scaffold block and how it is filled from a Content value. The
 * kind is stored as its raw name and turned back into an enum on reading. A block belongs to a
 * project through an owning relation, while its prompt and source turn are held as plain ids.
 */
#include "model/project/AssemblyBlock.h"

#include "core/Uuid.h"
#include "model/project/Project.h"

namespace scrivet {

using namespace Qt::StringLiterals;

const store::Entity &AssemblyBlock::staticEntity()
{
    // The table is built on the first call and reused. The quoted names are matched to members
    // only here, so renaming a member does not change the name given to the store.
    static const store::Entity entity = store::EntityBuilder<AssemblyBlock>(u"AssemblyBlock"_s)
                                            .field("kindRaw", &AssemblyBlock::kindRaw)
                                            .field("content", &AssemblyBlock::content)
                                            .field("headerLabel", &AssemblyBlock::headerLabel)
                                            .field("placeholderHint", &AssemblyBlock::placeholderHint)
                                            .field("sourceLabel", &AssemblyBlock::sourceLabel)
                                            .field("sourceTurnID", &AssemblyBlock::sourceTurnID)
                                            .field("orderIndex", &AssemblyBlock::orderIndex)
                                            .field("createdAt", &AssemblyBlock::createdAt)
                                            .field("promptID", &AssemblyBlock::promptID)
                                            .ownedBy("project", &AssemblyBlock::project)
                                            .build();
    return entity;
}
SCRIVET_REGISTER_RECORD(AssemblyBlock)

AssemblyBlock::AssemblyBlock() = default;

// Takes the content by value so that its strings can be moved into the fields. The caller supplies
// the position; nothing here checks it against other blocks. The project is left for the caller to
// set.
AssemblyBlock::AssemblyBlock(Content block, qint64 orderIndex, std::optional<QUuid> promptID, const Clock &clock)
    : store::Record(newUuid())
{
    kindRaw.load(rawValue(block.kind));
    content.load(std::move(block.content));
    headerLabel.load(std::move(block.headerLabel));
    placeholderHint.load(std::move(block.placeholderHint));
    sourceLabel.load(std::move(block.sourceLabel));
    sourceTurnID.load(block.sourceTurnID);
    // The parameters orderIndex and promptID hide the fields of the same name, so this-> is needed
    // to reach the fields.
    this->orderIndex.load(orderIndex);
    createdAt.load(clock.now());
    this->promptID.load(promptID);
}

AssemblyBlockKind AssemblyBlock::kind() const
{
    // The fallback affects only the returned value; kindRaw keeps the string it was loaded with.
    return enumFromRaw<AssemblyBlockKind>(kindRaw()).value_or(AssemblyBlockKind::prompt);
}

} // namespace scrivet
