#pragma once

#include "model/project/FormClassifier.h"

#include <QString>
#include <variant>

namespace scrivet {

// What the writer gave at the door: a tapped form chip, or typed text.
struct OpenerInput {
    struct ChipTap {
        FormClassifier form = FormClassifier::essay;
        friend bool operator==(const ChipTap &, const ChipTap &) = default;
    };
    struct Typed {
        // As typed.
        QString text;
        friend bool operator==(const Typed &, const Typed &) = default;
    };

    std::variant<ChipTap, Typed> value;

    static OpenerInput chipTap(FormClassifier form) { return {ChipTap{form}}; }
    static OpenerInput typed(QString text) { return {Typed{std::move(text)}}; }
    friend bool operator==(const OpenerInput &, const OpenerInput &) = default;
};

} // namespace scrivet
