#pragma once

#include <QString>
#include <variant>

namespace scrivet {

// How the composition room opens a piece: with the writer's own draft to
// start from, or with an empty page.
struct CompositionOpening {
    struct WritersDraft {
        QString text;
        friend bool operator==(const WritersDraft &, const WritersDraft &) = default;
    };
    struct EmptyPage {
        friend bool operator==(const EmptyPage &, const EmptyPage &) = default;
    };

    std::variant<WritersDraft, EmptyPage> how;

    friend bool operator==(const CompositionOpening &, const CompositionOpening &) = default;
};

} // namespace scrivet
