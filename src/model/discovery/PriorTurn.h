#pragma once

#include "core/RawEnum.h"

#include <QString>

namespace scrivet {

// One turn of the interview so far, as the project context carries it.
struct PriorTurn {
    enum class Speaker { mentor, writer };

    Speaker speaker = Speaker::writer;
    QString text;

    friend bool operator==(const PriorTurn &, const PriorTurn &) = default;
};

template <>
struct RawEnum<PriorTurn::Speaker> {
    static constexpr RawCase<PriorTurn::Speaker> cases[] = {
        {PriorTurn::Speaker::mentor, "mentor"},
        {PriorTurn::Speaker::writer, "writer"},
    };
};

} // namespace scrivet
