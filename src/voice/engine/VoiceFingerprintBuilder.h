#pragma once

#include "voice/engine/VoiceCeiling.h"
#include "voice/engine/VoiceFingerprint.h"

#include <QList>
#include <optional>

namespace scrivet::VoiceFingerprintBuilder {

// One text of the writer's.
struct Source {
    QString text;
    // The text belongs to another piece than the open one.
    bool isCrossProject = false;
};

// Sources with fewer than this many content words are skipped.
inline constexpr qint64 minimumSourceContentWords = 8;

// The fingerprint over the sources that have enough content words; none
// without a scorer, or when the kept sources hold fewer content words
// together than the minimum.
std::optional<VoiceFingerprint> build(const QList<Source> &sources, qint64 minimumContentWords,
                                      const VoiceCeiling::Scorer *scorer);

} // namespace scrivet::VoiceFingerprintBuilder
