/*
 * Describes how a confirmation is stored and fills a new one from an observation. The entity ties
 * a stored name to the matching member, and the constructor loads the observation's values into
 * those same members. The owning reading is not among the constructor's arguments, so it has to be
 * set separately.
 */
#include "model/critique/CritiqueConfirmation.h"

#include "model/critique/CritiqueResult.h"

namespace scrivet {

using namespace Qt::StringLiterals;

const store::Entity &CritiqueConfirmation::staticEntity()
{
    // Built on the first call and shared by reference from then on. The name strings stand apart
    // from the member pointers, so renaming a member does not by itself change the name given
    // here.
    static const store::Entity entity = store::EntityBuilder<CritiqueConfirmation>(u"CritiqueConfirmation"_s)
                                            .field("number", &CritiqueConfirmation::number)
                                            .field("paragraphAnchor", &CritiqueConfirmation::paragraphAnchor)
                                            .field("quotedSubstring", &CritiqueConfirmation::quotedSubstring)
                                            .field("summary", &CritiqueConfirmation::summary)
                                            .field("readerImpact", &CritiqueConfirmation::readerImpact)
                                            .field("writerNote", &CritiqueConfirmation::writerNote)
                                            .field("isPinned", &CritiqueConfirmation::isPinned)
                                            .field("dismissedAt", &CritiqueConfirmation::dismissedAt)
                                            .field("createdAt", &CritiqueConfirmation::createdAt)
                                            .ownedBy("critique", &CritiqueConfirmation::critique)
                                            .build();
    return entity;
}
SCRIVET_REGISTER_RECORD(CritiqueConfirmation)

CritiqueConfirmation::CritiqueConfirmation() = default;

CritiqueConfirmation::CritiqueConfirmation(const QUuid &id, Observation observation, const QDateTime &createdAt)
    : store::Record(id)
{
    number.load(observation.number);
    paragraphAnchor.load(observation.paragraphAnchor);
    // The observation was passed by value, so its strings can be moved out.
    quotedSubstring.load(std::move(observation.quotedSubstring));
    summary.load(std::move(observation.summary));
    readerImpact.load(std::move(observation.readerImpact));
    // The parameter hides the field of the same name, hence `this->`.
    this->createdAt.load(createdAt);
}

} // namespace scrivet
