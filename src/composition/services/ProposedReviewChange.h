#pragma once

#include "core/RawEnum.h"

#include <QString>

namespace scrivet {

// One paragraph change of a review pass, as the model proposed it against the
// draft it was shown.
struct ProposedReviewChange {
    enum class Kind { revise, insert, remove };

    Kind kind = Kind::revise;
    // revise, remove: the 1-based paragraph number (at least 1). insert: the
    // paragraph the new one follows (0 = before the first).
    qint64 paragraph = 0;
    // The whole new paragraph for revise and insert (never empty); empty for
    // remove.
    QString text;

    friend bool operator==(const ProposedReviewChange &, const ProposedReviewChange &) = default;
};

// The raw texts "revise", "insert", "delete".
template <>
struct RawEnum<ProposedReviewChange::Kind> {
    static constexpr RawCase<ProposedReviewChange::Kind> cases[] = {
        {ProposedReviewChange::Kind::revise, "revise"},
        {ProposedReviewChange::Kind::insert, "insert"},
        {ProposedReviewChange::Kind::remove, "delete"},
    };
};

} // namespace scrivet
