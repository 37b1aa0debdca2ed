#pragma once

#include "core/Text.h"

#include <QStringView>
#include <algorithm>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

namespace scrivet::text::detail {

// The text between two paragraph breaks (an empty stretch too), where it
// starts, and what its owner keeps for it.
template <typename Payload>
struct ParagraphPiece {
    qsizetype start = 0;
    qsizetype length = 0;
    Payload payload{};
};

// Brings `pieces`, cut from a text `shift` units shorter than `after`, up
// to `after`, whose first `prefix` and last `suffix` units are those of the
// text before. Cutting starts again at the last piece that starts within the
// unchanged start: the break before it lies wholly in that start, and every
// break before it was found in the same text. It stops at the first piece
// that starts in the unchanged end where a piece of the old text started
// too: from there on both texts split alike, and the old pieces stay, moved
// by the change in length. `make(QStringView)` gives each piece cut afresh
// its payload, in order; `replace(dropped, fresh)` sees the old pieces that
// go and the fresh ones that take their place before the swap.
template <typename Payload, typename Make, typename Replace>
void recutParagraphPieces(std::vector<ParagraphPiece<Payload>> &pieces, QStringView after, qsizetype prefix,
                          qsizetype suffix, qsizetype shift, Make make, Replace replace)
{
    using Piece = ParagraphPiece<Payload>;
    const qsizetype changedEnd = after.size() - suffix;

    auto first = std::upper_bound(pieces.begin(), pieces.end(), prefix,
                                  [](qsizetype at, const Piece &piece) { return at < piece.start; });
    if (first != pieces.begin())
        --first;
    auto resume = pieces.end();
    std::vector<Piece> fresh;
    qsizetype start = first == pieces.end() ? 0 : first->start;
    while (true) {
        if (start >= changedEnd) {
            const auto same = std::lower_bound(first, pieces.end(), start - shift,
                                               [](const Piece &piece, qsizetype at) { return piece.start < at; });
            if (same != pieces.end() && same->start == start - shift) {
                resume = same;
                break;
            }
        }
        const qsizetype separator = nextParagraphBreak(after, start);
        const qsizetype end = separator < 0 ? after.size() : separator;
        fresh.push_back(Piece{start, end - start, make(after.sliced(start, end - start))});
        if (separator < 0)
            break;
        start = separator + 2;
    }

    replace(std::span<const Piece>(first, resume), std::span<const Piece>(fresh));
    for (auto kept = resume; kept != pieces.end(); ++kept)
        kept->start += shift;
    const auto at = pieces.erase(first, resume);
    pieces.insert(at, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
}

// What a told change leaves alone of a text of `lengthBefore` units that is
// `lengthAfter` long now: its first `prefix` and last `suffix` units. None
// when the change is not told or does not fit the lengths.
struct UnchangedEnds {
    qsizetype prefix = 0;
    qsizetype suffix = 0;
};

inline std::optional<UnchangedEnds> unchangedEnds(const std::optional<ChangedStretch> &changed, qsizetype lengthBefore,
                                                  qsizetype lengthAfter)
{
    if (!changed || changed->at < 0 || changed->removed < 0 || changed->added < 0)
        return std::nullopt;
    const qsizetype suffix = lengthBefore - changed->at - changed->removed;
    if (suffix < 0 || changed->at + changed->added + suffix != lengthAfter)
        return std::nullopt;
    return UnchangedEnds{changed->at, suffix};
}

// The same, the unchanged end found by comparing `before` with `after`.
template <typename Payload, typename Make, typename Replace>
void recutParagraphPieces(std::vector<ParagraphPiece<Payload>> &pieces, QStringView before, QStringView after,
                          qsizetype prefix, Make make, Replace replace)
{
    recutParagraphPieces(pieces, after, prefix, commonSuffixLength(before, after, prefix), after.size() - before.size(),
                         make, replace);
}

} // namespace scrivet::text::detail
