#pragma once

#include "core/RawEnum.h"

#include <QString>
#include <QStringView>
#include <optional>
#include <set>

namespace scrivet {

// Qualities laid over a piece's mode; a piece carries a set of them.
enum class Modifier {
    performed,
    voiceLoaded,
    formallyConventionalized,
    artistic,
};

template <>
struct RawEnum<Modifier> {
    static constexpr RawCase<Modifier> cases[] = {
        {Modifier::performed, "performed"},
        {Modifier::voiceLoaded, "voiceLoaded"},
        {Modifier::formallyConventionalized, "formallyConventionalized"},
        {Modifier::artistic, "artistic"},
    };
};

// Modifier list text: the members' raw strings sorted ascending and joined
// with "," (no blanks); the empty set is the empty text.
QString modifierListText(const std::set<Modifier> &modifiers);

// Splits on "," only, drops empty pieces and pieces that name no modifier
// (no trimming, exact match); absent or empty text is the empty set.
std::set<Modifier> modifiersFromListText(const std::optional<QString> &text);

} // namespace scrivet
