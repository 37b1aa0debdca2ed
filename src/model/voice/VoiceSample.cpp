/*
 * Holds one writing sample as a store record and derives two things from its raw fields: a typed
 * mode and a title fit to show. A fresh sample gets its id, timestamps and owning profile in the
 * longer constructor, while the default one leaves the fields to be filled. The derived values are
 * worked out on each call and never written back.
 */
#include "model/voice/VoiceSample.h"

#include "core/Text.h"
#include "core/Uuid.h"
#include "model/voice/VoiceProfile.h"

namespace scrivet {

VoiceSample::VoiceSample() = default;

VoiceSample::VoiceSample(QString text, QString title, QString workTypeRaw, std::optional<QString> sourceFilename,
                         std::optional<QString> modeRaw, VoiceProfile *profile, const Clock &clock)
    : store::Record(newUuid())
{
    this->text.load(std::move(text));
    this->title.load(std::move(title));
    this->workTypeRaw.load(std::move(workTypeRaw));
    this->sourceFilename.load(std::move(sourceFilename));
    this->modeRaw.load(std::move(modeRaw));
    // One clock reading serves both fields, so a new sample starts with addedAt equal to
    // updatedAt; two readings could differ.
    const QDateTime now = clock.now();
    addedAt.load(now);
    updatedAt.load(now);
    this->profile.set(profile);
}

const store::Entity &VoiceSample::staticEntity()
{
    static const store::Entity entity = store::EntityBuilder<VoiceSample>(QStringLiteral("VoiceSample"))
                                            .field("text", &VoiceSample::text)
                                            .field("title", &VoiceSample::title, store::schemaDefault)
                                            .field("workTypeRaw", &VoiceSample::workTypeRaw, store::schemaDefault)
                                            .field("sourceFilename", &VoiceSample::sourceFilename)
                                            .field("modeRaw", &VoiceSample::modeRaw)
                                            .field("addedAt", &VoiceSample::addedAt)
                                            .field("updatedAt", &VoiceSample::updatedAt)
                                            .ownedBy("profile", &VoiceSample::profile)
                                            .build();
    return entity;
}
SCRIVET_REGISTER_RECORD(VoiceSample)

std::optional<Mode> VoiceSample::mode() const
{
    const auto &raw = modeRaw();
    return raw ? enumFromRaw<Mode>(*raw) : std::nullopt;
}

QString VoiceSample::displayTitle() const
{
    const QString trimmedTitle = text::trimmed(title());
    // A title of nothing but spaces counts as missing. With such a title and the file name
    // "essay.docx", the result is "essay".
    if (!trimmedTitle.isEmpty())
        return trimmedTitle;
    return titleFromFilename(sourceFilename()).value_or(QStringLiteral("Untitled sample"));
}

std::optional<QString> VoiceSample::titleFromFilename(const std::optional<QString> &filename)
{
    if (!filename)
        return std::nullopt;
    // A name whose only dot is its first character (".notes") has no
    // extension: it is all name.
    const qsizetype dot = filename->lastIndexOf(u'.');
    // The dot index is -1 when there is no dot and 0 when it leads, and both keep the whole name.
    // "draft.v2.txt" becomes "draft.v2", since only the last dot counts.
    const QString stem = dot > 0 ? filename->left(dot) : *filename;
    const QString result = text::trimmed(stem);
    // A name such as "  .txt" has its dot at index 2, so the stem is two spaces and trims to
    // nothing.
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

} // namespace scrivet
