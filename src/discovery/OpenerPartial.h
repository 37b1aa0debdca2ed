#pragma once

#include "discovery/OpenerResponse.h"

#include <variant>

namespace scrivet {

// One event of the door's parsed reply, in the order they come: the
// classification once, opener text as it grows with the first sentence's end
// among it, and the whole reply last.
struct OpenerPartial {
    // The classification block, read as soon as it is complete.
    struct ClassificationLanded {
        std::optional<FormClassifier> form;
        std::optional<QString> promptAnchor;
        std::optional<QString> topical;
        std::optional<WritingType> writingType;
        std::optional<Mode> mode;
        std::set<Modifier> modifiers;
        bool doorHypothesisFlag = true;
        std::optional<LengthClass> lengthClass;
        std::optional<AddresseeShape> addresseeShape;
        std::optional<QString> addresseeDescriptor;
        std::optional<QString> objectiveGuess;
        friend bool operator==(const ClassificationLanded &, const ClassificationLanded &) = default;
    };
    // The characters added to the opener's text since the last token.
    struct OpenerToken {
        QString text;
        friend bool operator==(const OpenerToken &, const OpenerToken &) = default;
    };
    struct FirstSentenceComplete {
        friend bool operator==(const FirstSentenceComplete &, const FirstSentenceComplete &) = default;
    };
    struct Completed {
        OpenerResponse response;
        friend bool operator==(const Completed &, const Completed &) = default;
    };

    std::variant<ClassificationLanded, OpenerToken, FirstSentenceComplete, Completed> value;

    friend bool operator==(const OpenerPartial &, const OpenerPartial &) = default;
};

} // namespace scrivet
