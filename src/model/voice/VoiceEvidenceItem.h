#pragma once

#include "core/RawEnum.h"
#include "model/project/Mode.h"
#include "model/voice/VoiceAxis.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace scrivet {

// One voice measurement: where the writer writes (or reaches) on one axis,
// from one piece of material.
struct VoiceEvidenceItem {
    enum class Kind { write, reach };
    enum class Source { pair, ownSentence, admired, paragraph, page, upload, draft };

    Kind kind = Kind::write;
    Source source = Source::pair;
    VoiceAxis axis = VoiceAxis::plainOrnate;
    // The register the measurement belongs to; none when not tied to a mode.
    std::optional<Mode> mode;
    // 0 (left pole) to 100 (right pole); none when the item carries no placement.
    std::optional<double> position;
    // 1.0 ordinarily, 10.0 for a correction, 0.0 for the small page's length marker.
    double weight = 1.0;
    QDateTime recordedAt;
    // The piece of material; evidence is replaced piece by piece through it.
    QString sourceID;
    // The draft's version number, for draft items only.
    std::optional<qint64> sourceVersion;
    // The writer's sentences that drove the measurement, in order.
    QStringList sentences;

    friend bool operator==(const VoiceEvidenceItem &, const VoiceEvidenceItem &) = default;
};

template <>
struct RawEnum<VoiceEvidenceItem::Kind> {
    static constexpr RawCase<VoiceEvidenceItem::Kind> cases[] = {
        {VoiceEvidenceItem::Kind::write, "write"},
        {VoiceEvidenceItem::Kind::reach, "reach"},
    };
};

template <>
struct RawEnum<VoiceEvidenceItem::Source> {
    static constexpr RawCase<VoiceEvidenceItem::Source> cases[] = {
        {VoiceEvidenceItem::Source::pair, "pair"},       {VoiceEvidenceItem::Source::ownSentence, "ownSentence"},
        {VoiceEvidenceItem::Source::admired, "admired"}, {VoiceEvidenceItem::Source::paragraph, "paragraph"},
        {VoiceEvidenceItem::Source::page, "page"},       {VoiceEvidenceItem::Source::upload, "upload"},
        {VoiceEvidenceItem::Source::draft, "draft"},
    };
};

} // namespace scrivet
