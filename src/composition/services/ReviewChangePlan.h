#pragma once

#include "composition/services/ProposedReviewChange.h"
#include "model/critique/ReviewChange.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace scrivet {

// A review pass's proposed changes checked against the draft they were made
// for, and applied later to the draft as it is then. Changes are located by
// their paragraph's text, so a plan survives edits made while reviewing.
// Pure functions over values.
namespace ReviewChangePlan {

// One paragraph that the pass would modify, add or remove.
struct Item {
    ReviewChangeKind kind = ReviewChangeKind::modified;
    // modified, removed: the paragraph's 0-based position in the planned
    // draft. added: the 1-based number of the paragraph it goes after (0 =
    // before the first).
    qint64 paragraphIndex = 0;
    // modified, removed: the paragraph as planned. added: the paragraph it
    // follows (its anchor), empty at the top.
    QString beforeText;
    // The new paragraph text; empty for a removal.
    QString afterText;
    bool accepted = true;
    // Apply at the stored position although the paragraph is not found.
    bool staleConfirmed = false;

    static Item fromChange(const ReviewChange &change);

    friend bool operator==(const Item &, const Item &) = default;
};

struct Plan {
    // In draft order.
    std::vector<Item> items;
    // One sentence per change left out, in the order they were found.
    QStringList dropped;
};

struct Applied {
    QStringList paragraphs;
    qint64 applied = 0;
    qint64 notAccepted = 0;
    qint64 skipped = 0;
};

// The threshold at which two paragraphs count as alternate versions.
inline constexpr double duplicateThreshold = 0.7;

Plan items(const std::vector<ProposedReviewChange> &changes, const QStringList &paragraphs);
// Where the item applies in `paragraphs` now; none when it is stale.
std::optional<qint64> currentPosition(const Item &item, const QStringList &paragraphs);
// Whether an accepted item would be applied (found, or confirmed and still
// inside the draft).
bool willApply(const Item &item, const QStringList &paragraphs);
Applied apply(const std::vector<Item> &items, const QStringList &paragraphs);
// Typographic quotes, dashes, the minus sign, the ellipsis and the no-break
// space folded; white space collapsed and trimmed. Case is kept.
QString normalized(const QString &text);
// The position of the only paragraph with the text's comparison form.
std::optional<qint64> uniqueMatch(const QString &text, const QStringList &paragraphs);

} // namespace ReviewChangePlan

} // namespace scrivet
