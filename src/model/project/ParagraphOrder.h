#pragma once

#include <QList>
#include <QtGlobal>
#include <optional>

namespace scrivet {

// The `orderIndex` values of a prompt's paragraphs. Paragraphs are read in
// order of their values, which leave gaps between neighbours, so a paragraph
// added anywhere takes a value between the two around it and no other record
// changes. Drafts stored with consecutive values (0, 1, 2, ...) read the same
// and get gaps the first time a paragraph has to go where there is no room.
// A value is a sort key only: a paragraph's number is its position.
namespace ParagraphOrder {

// The gap between neighbours in a draft numbered afresh.
inline constexpr qint64 spacing = qint64(1) << 20;

// The value of the paragraph at `position` (from 0) of a draft numbered afresh.
qint64 spaced(qsizetype position);

// The value each paragraph of a draft takes, given in the draft's order with
// the value it has now (none for a new paragraph). The largest set of values
// that are already in order stays; the others go into the gaps between them,
// or, when a gap is too narrow, the whole draft is numbered afresh.
QList<qint64> assign(const QList<std::optional<qint64>> &current);

} // namespace ParagraphOrder
} // namespace scrivet
