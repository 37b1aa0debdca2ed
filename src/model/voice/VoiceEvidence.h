#pragma once

#include "model/voice/VoiceEvidenceItem.h"
#include "store/Context.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

namespace scrivet {

class VoiceProfile;

// The stored form of one voice measurement, owned by the writer's profile.
class VoiceEvidence final : public store::Record {
    SCRIVET_RECORD(VoiceEvidence)

public:
    // As read from the store.
    VoiceEvidence();
    // The record of an item, with the given id, owned by the profile.
    VoiceEvidence(QUuid id, const VoiceEvidenceItem &item, VoiceProfile *profile);

    store::Field<QString> kindRaw{this};
    store::Field<QString> sourceRaw{this};
    store::Field<QString> axisRaw{this};
    store::Field<std::optional<QString>> modeRaw{this};
    store::Field<std::optional<double>> position{this};
    store::Field<double> weight{this};
    store::Field<QDateTime> recordedAt{this};
    store::Field<QString> sourceID{this};
    store::Field<std::optional<qint64>> sourceVersion{this};
    // The sentences as a JSON array of strings.
    store::Field<std::optional<QByteArray>> sentencesJSON{this};
    store::ToOne<VoiceProfile> profile{this};

    // None when the kind, source or axis cannot be read; an unreadable mode
    // reads as no mode and unreadable sentences as none.
    std::optional<VoiceEvidenceItem> item() const;
};

} // namespace scrivet
