#include "composition/text/ParagraphSplit.h"

#include "core/Text.h"

#include <algorithm>
#include <optional>

namespace scrivet {

void ParagraphSplit::follow(const QString &text)
{
    m_lastResplit = 0;
    const QStringView before(m_text);
    const QStringView after(text);
    if (!m_pieces.empty() && before.data() == after.data() && before.size() == after.size())
        return;
    const qsizetype prefix = text::commonPrefixLength(before, after);
    if (!m_pieces.empty() && before.size() == after.size() && prefix == after.size()) {
        m_text = text;
        return;
    }
    const qsizetype suffix = text::commonSuffixLength(before, after, prefix);
    const qsizetype changedEnd = after.size() - suffix;
    const qsizetype shift = after.size() - before.size();

    // Splitting starts again at the last piece that starts within the
    // unchanged start: the break before it lies wholly in that start, and
    // every break before it was found in the same text. It stops at the first
    // piece that starts in the unchanged end where a piece of the old text
    // started too: from there on both texts split alike.
    auto first = std::upper_bound(m_pieces.begin(), m_pieces.end(), prefix,
                                  [](qsizetype at, const Piece &piece) { return at < piece.start; });
    if (first != m_pieces.begin())
        --first;
    const size_t firstOld = size_t(first - m_pieces.begin());
    const auto oldPieceAt = [&](qsizetype start) {
        const auto same = std::lower_bound(m_pieces.begin() + qsizetype(firstOld), m_pieces.end(), start - shift,
                                           [](const Piece &piece, qsizetype at) { return piece.start < at; });
        return same != m_pieces.end() && same->start == start - shift ? std::optional(size_t(same - m_pieces.begin()))
                                                                      : std::nullopt;
    };
    std::vector<Piece> fresh;
    size_t resumeOld = m_pieces.size();
    qsizetype start = first == m_pieces.end() ? 0 : first->start;
    while (true) {
        if (start >= changedEnd) {
            if (const std::optional<size_t> same = oldPieceAt(start)) {
                resumeOld = *same;
                break;
            }
        }
        const qsizetype separator = text::nextParagraphBreak(after, start);
        const qsizetype end = separator < 0 ? after.size() : separator;
        const QStringView kept = after.sliced(start, end - start).trimmed();
        fresh.push_back(Piece{start, end - start, kept.isEmpty() ? QString() : kept.toString()});
        if (!kept.isEmpty())
            ++m_lastResplit;
        if (separator < 0)
            break;
        start = separator + 2;
    }

    std::vector<Piece> pieces;
    pieces.reserve(firstOld + fresh.size() + (m_pieces.size() - resumeOld));
    std::move(m_pieces.begin(), m_pieces.begin() + qsizetype(firstOld), std::back_inserter(pieces));
    std::move(fresh.begin(), fresh.end(), std::back_inserter(pieces));
    for (size_t i = resumeOld; i < m_pieces.size(); ++i)
        pieces.push_back(Piece{m_pieces[i].start + shift, m_pieces[i].length, std::move(m_pieces[i].paragraph)});
    m_pieces = std::move(pieces);
    m_text = text;
}

QStringList ParagraphSplit::paragraphs() const
{
    QStringList paragraphs;
    paragraphs.reserve(qsizetype(m_pieces.size()));
    for (const Piece &piece : m_pieces) {
        if (!piece.paragraph.isEmpty())
            paragraphs.append(piece.paragraph);
    }
    return paragraphs;
}

void ParagraphSplit::adopt(const QStringList &paragraphs)
{
    qsizetype next = 0;
    for (Piece &piece : m_pieces) {
        if (piece.paragraph.isEmpty())
            continue;
        if (next >= paragraphs.size())
            return;
        if (paragraphs.at(next) == piece.paragraph)
            piece.paragraph = paragraphs.at(next);
        ++next;
    }
}

} // namespace scrivet
