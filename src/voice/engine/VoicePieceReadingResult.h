#pragma once

#include "core/RawEnum.h"
#include "model/voice/VoiceAxis.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace scrivet {

// The model's reading of one piece, checked against the piece's text.
struct VoicePieceReadingResult {
    enum class Confidence { low, medium, high };

    struct AxisReading {
        VoiceAxis axis = VoiceAxis::plainOrnate;
        // 0 (the axis's first-named pole) to 100 (its second).
        double position = 0;
        Confidence confidence = Confidence::low;
        // The passage of the piece as the writer typed it.
        std::optional<QString> quote;
        QString observation;

        friend bool operator==(const AxisReading &, const AxisReading &) = default;
    };

    // At most four margin notes, in the model's order.
    QStringList notes;
    // At most one per axis, in the model's order.
    std::vector<AxisReading> axes;

    friend bool operator==(const VoicePieceReadingResult &, const VoicePieceReadingResult &) = default;
};

template <>
struct RawEnum<VoicePieceReadingResult::Confidence> {
    static constexpr RawCase<VoicePieceReadingResult::Confidence> cases[] = {
        {VoicePieceReadingResult::Confidence::low, "low"},
        {VoicePieceReadingResult::Confidence::medium, "medium"},
        {VoicePieceReadingResult::Confidence::high, "high"},
    };
};

} // namespace scrivet
