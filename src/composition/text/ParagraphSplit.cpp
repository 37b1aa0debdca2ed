#include "composition/text/ParagraphSplit.h"

#include "core/Text.h"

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
    text::detail::recutParagraphPieces(
        m_pieces, before, after, prefix,
        [this](QStringView piece) {
            const QStringView kept = piece.trimmed();
            if (kept.isEmpty())
                return QString();
            ++m_lastResplit;
            return kept.toString();
        },
        [](std::span<const Piece>, std::span<const Piece>) {});
    m_text = text;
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
        if (paragraphs.at(next) == piece.payload)
            piece.payload = paragraphs.at(next);
        ++next;
    }
}

} // namespace scrivet
