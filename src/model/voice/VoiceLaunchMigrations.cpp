/*
 * Brings older stored voice samples up to the present form, working on the first stored profile
 * and doing nothing when there is none. The legacy text is moved first, so the sample made from it
 * is among those the title and mode steps then go through. Each step skips what is already filled
 * in, so a repeated run finds nothing more to do, except that a legacy text held back by a full
 * library is tried again.
 */
#include "model/voice/VoiceLaunchMigrations.h"

#include "core/Text.h"
#include "model/voice/VoiceProfile.h"
#include "model/voice/VoiceSample.h"

#include <algorithm>

namespace scrivet::voiceLaunch {

namespace {

// Matches the stored string exactly: "poem" gives "artistic", while "other", which is not in the
// table, falls through to "unsure".
QString modeForWorkType(const QString &workTypeRaw)
{
    static const std::pair<const char16_t *, const char16_t *> table[] = {
        {u"shortStory", u"narrative"},   {u"essay", u"analytical"},       {u"personalEssay", u"reflective"},
        {u"novelExcerpt", u"narrative"}, {u"flashFiction", u"narrative"}, {u"poem", u"artistic"},
    };
    for (const auto &[workType, mode] : table) {
        if (workTypeRaw == QStringView(workType))
            return QString::fromUtf16(mode);
    }
    return QStringLiteral("unsure");
}

} // namespace

VoiceProfile *firstProfile(store::Context &context)
{
    const QList<VoiceProfile *> profiles = context.fetch<VoiceProfile>();
    return profiles.isEmpty() ? nullptr : profiles.first();
}

void migrateLegacyVoiceSample(store::Context &context, const Clock &clock)
{
    VoiceProfile *profile = firstProfile(context);
    if (!profile)
        return;
    const QString legacy = text::trimmed(profile->sampleText());
    if (legacy.isEmpty())
        return;
    // A stored sample that already holds the text keeps it: the old field is
    // only emptied.
    const QList<VoiceSample *> samples = profile->samples();
    // Both sides are compared trimmed, so differing outer whitespace still counts as the same
    // text. This comes before the limit check so that a full library can still shed a duplicate.
    if (std::any_of(samples.cbegin(), samples.cend(),
                    [&](const VoiceSample *sample) { return text::trimmed(sample->text()) == legacy; })) {
        profile->sampleText.set(QString());
        context.save();
        return;
    }
    if (profile->samples.size() >= VoiceProfile::sampleLimit) {
        qInfo("[VoiceProfile] The sample library is full; the legacy sample text stays until there is room.");
        return;
    }
    // The moved sample should carry the date the text was first given, not the day of the move;
    // updatedAt stands in when populatedAt is unset.
    const QDateTime firstGiven = profile->populatedAt().value_or(profile->updatedAt());
    auto *sample = context.insert(std::make_unique<VoiceSample>(legacy, QString(), QStringLiteral("other"),
                                                                std::nullopt, std::nullopt, profile, clock));
    sample->addedAt.set(firstGiven);
    // Emptying the field is what makes the next run return early; the save below covers it
    // together with the new sample.
    profile->sampleText.set(QString());
    context.save();
}

void fillBlankVoiceSampleTitles(store::Context &context)
{
    VoiceProfile *profile = firstProfile(context);
    if (!profile)
        return;
    bool changed = false;
    for (VoiceSample *sample : profile->samples()) {
        if (!text::isBlank(sample->title()))
            continue;
        // The fallback is itself not blank, so a sample named this way is passed over next time.
        sample->title.set(
            VoiceSample::titleFromFilename(sample->sourceFilename()).value_or(QStringLiteral("Untitled sample")));
        changed = true;
    }
    if (changed)
        context.save();
}

void fillMissingVoiceSampleModes(store::Context &context)
{
    VoiceProfile *profile = firstProfile(context);
    if (!profile)
        return;
    bool changed = false;
    for (VoiceSample *sample : profile->samples()) {
        // Any stored mode is kept, "unsure" included, so a sample is given a mode here only once,
        // even if its kind of writing changes later.
        if (sample->modeRaw())
            continue;
        sample->modeRaw.set(modeForWorkType(sample->workTypeRaw()));
        changed = true;
    }
    if (changed)
        context.save();
}

} // namespace scrivet::voiceLaunch
