#pragma once

#include "core/RawEnum.h"

namespace scrivet {

// The form the writer named when starting a piece; `other` stands for anything
// else.
enum class FormClassifier {
    essay,
    speech,
    letter,
    note,
    poem,
    other,
};

template <>
struct RawEnum<FormClassifier> {
    static constexpr RawCase<FormClassifier> cases[] = {
        {FormClassifier::essay, "essay"}, {FormClassifier::speech, "speech"}, {FormClassifier::letter, "letter"},
        {FormClassifier::note, "note"},   {FormClassifier::poem, "poem"},     {FormClassifier::other, "other"},
    };
};

} // namespace scrivet
