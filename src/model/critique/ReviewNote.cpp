/*
 * Defines how a writer's note is stored and how a new one is filled in. The entity description is
 * built on the first staticEntity call and reused afterwards. The constructor gives the note a new
 * id and creation time but does not set its project, which has to be linked separately.
 */
#include "model/critique/ReviewNote.h"

#include "core/Uuid.h"
#include "model/project/Project.h"

namespace scrivet {

using namespace Qt::StringLiterals;

const store::Entity &ReviewNote::staticEntity()
{
    static const store::Entity entity = store::EntityBuilder<ReviewNote>(u"ReviewNote"_s)
                                            .field("quotedExcerpt", &ReviewNote::quotedExcerpt)
                                            .field("note", &ReviewNote::note)
                                            .field("sourceParagraphIndex", &ReviewNote::sourceParagraphIndex)
                                            .field("createdAt", &ReviewNote::createdAt)
                                            .field("promptID", &ReviewNote::promptID)
                                            .ownedBy("project", &ReviewNote::project)
                                            .build();
    return entity;
}
SCRIVET_REGISTER_RECORD(ReviewNote)

ReviewNote::ReviewNote() = default;

ReviewNote::ReviewNote(std::optional<QString> quotedExcerpt, QString note, std::optional<qint64> sourceParagraphIndex,
                       std::optional<QUuid> promptID, const Clock &clock)
    : store::Record(newUuid())
{
    this->quotedExcerpt.load(std::move(quotedExcerpt));
    this->note.load(std::move(note));
    this->sourceParagraphIndex.load(sourceParagraphIndex);
    // The time comes from the clock passed in, not straight from the system, so the caller
    // controls which time source is used.
    createdAt.load(clock.now());
    this->promptID.load(promptID);
}

} // namespace scrivet
