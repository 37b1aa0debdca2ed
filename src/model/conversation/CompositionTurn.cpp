/*
 * Defines how a composition turn is described to the store, created, numbered, and given a
 * revision scope. A new turn is filled from the constructor's arguments and the clock, but is not
 * yet tied to a project. The scope is kept as text and converted on each read and write.
 * nextOrderIndex supplies the number a caller can pass for the next turn.
 */
#include "model/conversation/CompositionTurn.h"

#include "core/Uuid.h"
#include "model/project/Project.h"

#include <algorithm>

namespace scrivet {

using namespace Qt::StringLiterals;

const store::Entity &CompositionTurn::staticEntity()
{
    // Built on the first call and shared by later ones. Each entry pairs a name with the member
    // that holds its value.
    static const store::Entity entity =
        store::EntityBuilder<CompositionTurn>(u"CompositionTurn"_s)
            .field("speakerRaw", &CompositionTurn::speakerRaw)
            .field("text", &CompositionTurn::text)
            .field("orderIndex", &CompositionTurn::orderIndex)
            .field("createdAt", &CompositionTurn::createdAt)
            .field("promptID", &CompositionTurn::promptID)
            .field("quotedExcerpt", &CompositionTurn::quotedExcerpt)
            .field("proposedRevision", &CompositionTurn::proposedRevision)
            .field("revisionApplied", &CompositionTurn::revisionApplied, store::schemaDefault)
            .field("revisionScopeRaw", &CompositionTurn::revisionScopeRaw)
            .field("draftFingerprint", &CompositionTurn::draftFingerprint)
            .field("isDraftHandoff", &CompositionTurn::isDraftHandoff, store::schemaDefault)
            .ownedBy("project", &CompositionTurn::project)
            .build();
    return entity;
}
SCRIVET_REGISTER_RECORD(CompositionTurn)

CompositionTurn::CompositionTurn() = default;

// The proposed revision, its scope, the draft fingerprint and the project are not parameters, so
// they keep their defaults until set separately.
CompositionTurn::CompositionTurn(QString speakerRaw, QString text, qint64 orderIndex, std::optional<QUuid> promptID,
                                 std::optional<QString> quotedExcerpt, bool isDraftHandoff, const Clock &clock)
    : store::Record(newUuid())
{
    // The parameters hide the fields of the same name, so this-> is needed to reach the fields.
    this->speakerRaw.load(std::move(speakerRaw));
    this->text.load(std::move(text));
    this->orderIndex.load(orderIndex);
    createdAt.load(clock.now());
    this->promptID.load(promptID);
    this->quotedExcerpt.load(std::move(quotedExcerpt));
    this->isDraftHandoff.load(isDraftHandoff);
}

std::optional<RevisionScope> CompositionTurn::revisionScope() const
{
    if (!revisionScopeRaw())
        return std::nullopt;
    return RevisionScope::fromStoredText(*revisionScopeRaw());
}

void CompositionTurn::setRevisionScope(const std::optional<RevisionScope> &scope)
{
    // Passing no scope clears the stored text, and revisionScope then returns no value.
    revisionScopeRaw.set(scope ? std::optional(scope->storedText()) : std::nullopt);
}

qint64 CompositionTurn::nextOrderIndex(const Project &project)
{
    // Uses the largest index, not the number of turns, so gaps do not lead to a repeated number:
    // 0, 1 and 4 give 5. Nothing is reserved, and two calls with no turn added between them return
    // the same number.
    qint64 next = 0;
    for (const CompositionTurn *turn : project.compositionTurns())
        next = std::max(next, turn->orderIndex() + 1);
    return next;
}

} // namespace scrivet
