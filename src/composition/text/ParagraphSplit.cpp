/*
 * Keeps a draft's paragraphs from one text to the next by recutting only the stretch that changed.
 * Blank stretches stay in m_pieces with an empty payload, because the next recut needs the start
 * of every piece; paragraphs and adopt pass over them.
 */
#include "composition/text/ParagraphSplit.h"

#include "core/Text.h"

namespace scrivet {

void ParagraphSplit::follow(QStringView text, const std::optional<text::ChangedStretch> &changed)
{
    m_lastResplit = 0;
    const std::optional<text::detail::UnchangedEnds> same = text::detail::unchangedEnds(changed, m_length, text.size());
    const qsizetype shift = text.size() - m_length;
    // Updated only after unchangedEnds and `shift` have used the old length.
    m_length = text.size();
    // Unchanged text needs no recut, but the first call must go on even for empty text, to create
    // its one piece.
    if (same && !m_pieces.empty() && same->prefix + same->suffix == text.size() && shift == 0)
        return;
    text::detail::recutParagraphPieces(
        m_pieces, text, same ? same->prefix : 0, same ? same->suffix : 0, shift,
        [this](QStringView piece) {
            const QStringView kept = piece.trimmed();
            if (kept.isEmpty())
                return QString();
            ++m_lastResplit;
            return kept.toString();
        },
        [](std::span<const Piece>, std::span<const Piece>) {});
}

QStringList ParagraphSplit::paragraphs() const
{
    QStringList paragraphs;
    paragraphs.reserve(qsizetype(m_pieces.size()));
    for (const Piece &piece : m_pieces) {
        if (!piece.payload.isEmpty())
            paragraphs.append(piece.payload);
    }
    return paragraphs;
}

void ParagraphSplit::adopt(const QStringList &paragraphs)
{
    qsizetype next = 0;
    for (Piece &piece : m_pieces) {
        if (piece.payload.isEmpty())
            continue;
        if (next >= paragraphs.size())
            return;
        // The strings are equal already; assigning makes the piece share the caller's buffer. An
        // unequal pair is left alone, yet `next` still advances so later pairs stay lined up.
        if (paragraphs.at(next) == piece.payload)
            piece.payload = paragraphs.at(next);
        ++next;
    }
}

} // namespace scrivet
