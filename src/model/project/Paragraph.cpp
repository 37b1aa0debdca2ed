/*
 * Maps a paragraph of a working draft to its store record and reads its origin from a raw text
 * column. The constructor leaves the origin unset, so a new paragraph does not count as the
 * writer's own until setOrigin has stored a writer origin.
 */
#include "model/project/Paragraph.h"

#include "core/Uuid.h"

namespace scrivet {

Paragraph::Paragraph() = default;

Paragraph::Paragraph(QString content, qint64 orderIndex, const Clock &clock) : store::Record(newUuid())
{
    this->content.load(std::move(content));
    this->orderIndex.load(orderIndex);
    // Read once, so that both dates of a new paragraph are equal.
    const QDateTime now = clock.now();
    createdAt.load(now);
    updatedAt.load(now);
}

const store::Entity &Paragraph::staticEntity()
{
    static const store::Entity entity = store::EntityBuilder<Paragraph>(QStringLiteral("Paragraph"))
                                            .field("content", &Paragraph::content)
                                            .field("orderIndex", &Paragraph::orderIndex)
                                            .field("createdAt", &Paragraph::createdAt)
                                            .field("updatedAt", &Paragraph::updatedAt)
                                            .field("promptID", &Paragraph::promptID)
                                            .field("originRaw", &Paragraph::originRaw)
                                            .ownedBy("project", &Paragraph::project)
                                            .build();
    return entity;
}
SCRIVET_REGISTER_RECORD(Paragraph)

std::optional<ParagraphOrigin> Paragraph::origin() const
{
    const auto &raw = originRaw();
    return raw ? enumFromRaw<ParagraphOrigin>(*raw) : std::nullopt;
}

void Paragraph::setOrigin(ParagraphOrigin origin)
{
    originRaw.set(rawValue(origin));
}

bool Paragraph::isWritersOwn() const
{
    // The test for a value comes first because `*o` needs one; absent text, unknown text and
    // aiAssembled all give false.
    const auto o = origin();
    return o && countsAsWritersOwn(*o);
}

} // namespace scrivet
