#pragma once

#include "core/RawEnum.h"

#include <QString>
#include <optional>

namespace scrivet {

// The three parts a kept reading is shown in, in the order they are offered.
enum class CritiqueSection { rubric, findings, readerExperience };

template <>
struct RawEnum<CritiqueSection> {
    static constexpr RawCase<CritiqueSection> cases[] = {
        {CritiqueSection::rubric, "rubric"},
        {CritiqueSection::findings, "findings"},
        {CritiqueSection::readerExperience, "readerExperience"},
    };
};

// "Rubric", "Findings" or "Findings (3)", "Reader experience".
QString critiqueSectionTitle(CritiqueSection section, std::optional<qint64> findingsCount = std::nullopt);

// Whether the next reading's grammar and mechanics check differs from the
// latest whole-paper reading's.
enum class MechanicsNoteState { none, onForNextReading, offForNextReading };

} // namespace scrivet
