#pragma once

#include "core/RawEnum.h"

#include <QString>
#include <optional>

namespace scrivet {

// The verdict of a critique reading. "not_yet" is the one stored raw string
// that is not lower camel case.
enum class CritiqueReadiness {
    ready,
    close,
    notYet,
};

template <>
struct RawEnum<CritiqueReadiness> {
    static constexpr RawCase<CritiqueReadiness> cases[] = {
        {CritiqueReadiness::ready, "ready"},
        {CritiqueReadiness::close, "close"},
        {CritiqueReadiness::notYet, "not_yet"},
    };
};

struct ParsedReadiness {
    CritiqueReadiness readiness;
    std::optional<QString> note;

    friend bool operator==(const ParsedReadiness &, const ParsedReadiness &) = default;
};

// Reads the body of a reading's readiness section ("Not yet: the claim
// arrives late.") into a verdict and its note; no value when the verdict is
// not one of the three.
std::optional<ParsedReadiness> parseCritiqueReadiness(QStringView body);

} // namespace scrivet
