/*
 * Defines the stored form of a review pass's outcome and two read-only views of it. droppedItems
 * splits the stored report into lines, and orderedChanges sorts the changes that point back
 * through their result link. Neither view is cached, so each call works from the current fields.
 */
#include "model/critique/ReviewResult.h"

#include "core/Uuid.h"
#include "model/critique/ReviewChange.h"
#include "model/project/Project.h"

#include <algorithm>

namespace scrivet {

using namespace Qt::StringLiterals;

const store::Entity &ReviewResult::staticEntity()
{
    static const store::Entity entity = store::EntityBuilder<ReviewResult>(u"ReviewResult"_s)
                                            .field("revisedDraft", &ReviewResult::revisedDraft)
                                            .field("createdAt", &ReviewResult::createdAt)
                                            .field("promptID", &ReviewResult::promptID)
                                            .ownedBy("project", &ReviewResult::project)
                                            .field("incomplete", &ReviewResult::incomplete, store::schemaDefault)
                                            .field("droppedReport", &ReviewResult::droppedReport, store::schemaDefault)
                                            .field("requestNote", &ReviewResult::requestNote)
                                            .build();
    return entity;
}
SCRIVET_REGISTER_RECORD(ReviewResult)

ReviewResult::ReviewResult() = default;

ReviewResult::ReviewResult(QString revisedDraft, const Clock &clock) : store::Record(newUuid())
{
    // Only the draft and the creation time are filled in here; the prompt id, project, report and
    // request note are left for later.
    this->revisedDraft.load(std::move(revisedDraft));
    createdAt.load(clock.now());
}

QStringList ReviewResult::droppedItems() const
{
    // Skipping empty parts makes an empty report give an empty list instead of one blank item.
    return droppedReport().split(u'\n', Qt::SkipEmptyParts);
}

QList<ReviewChange *> ReviewResult::orderedChanges() const
{
    // The sort works on a local list. Being stable, it keeps changes with equal orderIndex in the
    // order the relation gave them.
    QList<ReviewChange *> ordered = changes();
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const ReviewChange *a, const ReviewChange *b) { return a->orderIndex() < b->orderIndex(); });
    return ordered;
}

} // namespace scrivet
