#pragma once

#include "core/Clock.h"
#include "model/project/Mode.h"
#include "store/Context.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace scrivet {

class VoiceProfile;

// One writing sample the writer gave the Voice Lab.
class VoiceSample final : public store::Record {
    SCRIVET_RECORD(VoiceSample)

public:
    // As read from the store.
    VoiceSample();
    // A fresh sample added now, owned by the profile.
    VoiceSample(QString text, QString title, QString workTypeRaw, std::optional<QString> sourceFilename,
                std::optional<QString> modeRaw, VoiceProfile *profile, const Clock &clock);

    store::Field<QString> text{this};
    store::Field<QString> title{this, QString()};
    // "shortStory", "essay", "personalEssay", "novelExcerpt", "flashFiction", "poem" or "other".
    store::Field<QString> workTypeRaw{this, QStringLiteral("other")};
    store::Field<std::optional<QString>> sourceFilename{this};
    // A mode's raw string, or "unsure".
    store::Field<std::optional<QString>> modeRaw{this};
    store::Field<QDateTime> addedAt{this};
    store::Field<QDateTime> updatedAt{this};
    store::ToOne<VoiceProfile> profile{this};

    // "unsure", an unknown string and an absent value all read as no mode.
    std::optional<Mode> mode() const;
    // The trimmed title, else the title from the file name, else "Untitled sample".
    QString displayTitle() const;

    // The name without its last extension, trimmed; none when that is empty.
    static std::optional<QString> titleFromFilename(const std::optional<QString> &filename);
};

} // namespace scrivet
