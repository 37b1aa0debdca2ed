#pragma once

#include "core/Json.h"
#include "core/RawEnum.h"

#include <QJsonValue>
#include <QString>

namespace scrivet {

// A contradiction between the writer's material and how the piece is classified.
struct Contradiction {
    // Which part of the classification: the mode, the writing type or the objective.
    enum class Axis { mode, type, objective };

    Axis axis = Axis::mode;
    // What in the material shows the contradiction.
    QString signal;

    friend bool operator==(const Contradiction &, const Contradiction &) = default;

    Json toJson() const;
    static Contradiction fromJson(const QJsonValue &value);
};

template <>
struct RawEnum<Contradiction::Axis> {
    static constexpr RawCase<Contradiction::Axis> cases[] = {
        {Contradiction::Axis::mode, "mode"},
        {Contradiction::Axis::type, "type"},
        {Contradiction::Axis::objective, "objective"},
    };
};

} // namespace scrivet
