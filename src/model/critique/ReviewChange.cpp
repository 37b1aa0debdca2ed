/*
 * Defines the stored form of a proposed paragraph change and the operations on its kind, place and
 * acceptance. The constructor fills the fields through load, while later changes go through set.
 * The kind is held as a raw string and decoded on each kind() call, which placeDescription uses to
 * choose its wording.
 */
#include "model/critique/ReviewChange.h"

#include "core/Uuid.h"
#include "model/critique/ReviewResult.h"

namespace scrivet {

using namespace Qt::StringLiterals;

const store::Entity &ReviewChange::staticEntity()
{
    static const store::Entity entity =
        store::EntityBuilder<ReviewChange>(u"ReviewChange"_s)
            .field("paragraphIndex", &ReviewChange::paragraphIndex)
            .field("beforeText", &ReviewChange::beforeText)
            .field("afterText", &ReviewChange::afterText)
            .field("kindRaw", &ReviewChange::kindRaw)
            .field("accepted", &ReviewChange::accepted)
            .field("orderIndex", &ReviewChange::orderIndex)
            .ownedBy("result", &ReviewChange::result)
            .field("staleConfirmed", &ReviewChange::staleConfirmed, store::schemaDefault)
            .build();
    return entity;
}
SCRIVET_REGISTER_RECORD(ReviewChange)

ReviewChange::ReviewChange() = default;

ReviewChange::ReviewChange(qint64 paragraphIndex, QString beforeText, QString afterText, ReviewChangeKind kind,
                           bool accepted, qint64 orderIndex)
    : store::Record(newUuid())
{
    // The parameters hide the fields of the same name, hence this-> here and below.
    this->paragraphIndex.load(paragraphIndex);
    this->beforeText.load(std::move(beforeText));
    this->afterText.load(std::move(afterText));
    kindRaw.load(rawValue(kind));
    this->accepted.load(accepted);
    this->orderIndex.load(orderIndex);
}

ReviewChangeKind ReviewChange::kind() const
{
    return enumFromRaw<ReviewChangeKind>(kindRaw()).value_or(ReviewChangeKind::modified);
}

void ReviewChange::setKind(ReviewChangeKind kind)
{
    kindRaw.set(rawValue(kind));
}

QString ReviewChange::placeDescription() const
{
    if (kind() != ReviewChangeKind::added)
        return u"¶ "_s + QString::number(paragraphIndex() + 1);
    if (paragraphIndex() == 0)
        return u"at the top"_s;
    // An added change's index counts the paragraphs before it, so it already equals the writer's
    // number for the paragraph it follows: 3 gives "after ¶ 3" without adding 1.
    return u"after ¶ "_s + QString::number(paragraphIndex());
}

void ReviewChange::toggleAccepted()
{
    accepted.set(!accepted());
}

// Sets both flags outright instead of toggling, so a change that is already accepted stays
// accepted.
void ReviewChange::confirmStale()
{
    staleConfirmed.set(true);
    accepted.set(true);
}

} // namespace scrivet
