#pragma once

#include "model/voice/VoiceDecisions.h"
#include "model/voice/VoiceEvidence.h"
#include "model/voice/VoicePortraitReading.h"
#include "model/voice/VoiceSample.h"
#include "store/Context.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

namespace scrivet {

// The writer's one application-wide voice profile: samples, measurements,
// the Voice Lab's decisions and the last written portrait. Belongs to no project.
class VoiceProfile final : public store::Record {
    SCRIVET_RECORD(VoiceProfile)

public:
    // The Voice Lab keeps at most this many samples.
    static constexpr qsizetype sampleLimit = 12;

    // As read from the store.
    VoiceProfile();
    VoiceProfile(QUuid id, std::optional<QDateTime> populatedAt, QString sampleText, QDateTime updatedAt);

    // When the writer first gave the Voice Lab material.
    store::Field<std::optional<QDateTime>> populatedAt{this};
    // A single sample kept outside `samples`; moved into one at launch.
    store::Field<QString> sampleText{this};
    store::ToMany<VoiceSample> samples{this, "profile"};
    // Kept in the schema; nothing reads or writes these two.
    store::Field<std::optional<QByteArray>> analysisJSON{this};
    store::Field<std::optional<QByteArray>> dimensionStancesJSON{this};
    store::ToMany<VoiceEvidence> evidence{this, "profile"};
    store::Field<std::optional<QByteArray>> decisionsJSON{this};
    store::Field<std::optional<QByteArray>> readingJSON{this};
    store::Field<QDateTime> updatedAt{this};

    // The default decisions when absent or undecodable.
    VoiceDecisions decisions() const;
    // Absent when the value cannot be encoded. Undecodable bytes it replaces
    // are kept beside the store first; when they cannot be kept nothing is
    // written and the result is false.
    bool setDecisions(const VoiceDecisions &decisions);

    // None when absent or undecodable.
    std::optional<VoicePortraitReading> reading() const;
    void setReading(const std::optional<VoicePortraitReading> &reading);
};

} // namespace scrivet
