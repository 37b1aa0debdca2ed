#pragma once

#include <QUuid>
#include <optional>

namespace scrivet {

class Project;
class Prompt;

namespace store {
class Context;
}

// The piece and prompt a piece of work started from, kept by id, so work
// that finishes later writes into them (or nowhere when they are gone) and
// never into whatever is open by then.
struct PieceScope {
    QUuid projectID;
    std::optional<QUuid> promptID;

    struct Records {
        Project *project = nullptr;
        Prompt *prompt = nullptr;
    };

    static PieceScope of(const Project &project, const Prompt *prompt);

    // The piece and prompt fetched again by id; none when the piece was
    // deleted, or the prompt was deleted or no longer belongs to the piece.
    std::optional<Records> resolve(store::Context &context) const;

    friend bool operator==(const PieceScope &, const PieceScope &) = default;
};

} // namespace scrivet
