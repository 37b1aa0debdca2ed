/*
 * Builds tags, describes their stored fields to the store and reads their colour back from its raw
 * string.
 */
#include "model/project/Tag.h"

namespace scrivet {

Tag::Tag() = default;

Tag::Tag(QUuid id, QString name, TagColor color, QDateTime createdAt) : store::Record(id)
{
    this->name.load(std::move(name));
    colorRaw.load(rawValue(color));
    this->createdAt.load(std::move(createdAt));
}

const store::Entity &Tag::staticEntity()
{
    static const store::Entity entity = store::EntityBuilder<Tag>(QStringLiteral("Tag"))
                                            .field("name", &Tag::name)
                                            .field("colorRaw", &Tag::colorRaw)
                                            .field("createdAt", &Tag::createdAt)
                                            .build();
    return entity;
}
SCRIVET_REGISTER_RECORD(Tag)

TagColor Tag::color() const
{
    const auto &raw = colorRaw();
    // Two cases end in `neutral`: no stored string, where the lookup is skipped, and a string that
    // names no colour.
    return (raw ? enumFromRaw<TagColor>(*raw) : std::nullopt).value_or(TagColor::neutral);
}

} // namespace scrivet
