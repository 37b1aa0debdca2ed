#pragma once

#include "model/project/Mode.h"

#include <QString>
#include <optional>
#include <variant>

namespace scrivet {

// One piece of Voice Lab material for the model to read.
struct VoicePiece {
    // The writer's rewrite of a plain sitting paragraph: `source` is the plain
    // paragraph, `title` names it.
    struct Paragraph {
        QString source;
        QString title;
        friend bool operator==(const Paragraph &, const Paragraph &) = default;
    };
    // The short page written to a prompt in the sitting.
    struct SmallPage {
        QString prompt;
        friend bool operator==(const SmallPage &, const SmallPage &) = default;
    };
    // A passage by another writer the writer admires; the author may be empty.
    struct Admired {
        QString author;
        friend bool operator==(const Admired &, const Admired &) = default;
    };
    // Writing the writer shared as representative.
    struct Sample {
        friend bool operator==(const Sample &, const Sample &) = default;
    };
    // A draft the writer is working on.
    struct Draft {
        friend bool operator==(const Draft &, const Draft &) = default;
    };
    using Kind = std::variant<Paragraph, SmallPage, Admired, Sample, Draft>;

    Kind kind;
    QString text;
    std::optional<Mode> mode;

    friend bool operator==(const VoicePiece &, const VoicePiece &) = default;
};

} // namespace scrivet
