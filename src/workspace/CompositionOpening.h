#pragma once

#include "workspace/WordFileOpening.h"

#include <QString>
#include <variant>

namespace scrivet {

// How the composition room opens a piece: with the writer's own draft to
// start from, with an empty page, or with a Word file.
struct CompositionOpening {
    struct WritersDraft {
        QString text;
        friend bool operator==(const WritersDraft &, const WritersDraft &) = default;
    };
    struct EmptyPage {
        friend bool operator==(const EmptyPage &, const EmptyPage &) = default;
    };

    struct WordFile {
        WordFileOpening file;
        friend bool operator==(const WordFile &, const WordFile &) = default;
    };

    std::variant<WritersDraft, EmptyPage, WordFile> how;

    friend bool operator==(const CompositionOpening &, const CompositionOpening &) = default;
};

} // namespace scrivet
