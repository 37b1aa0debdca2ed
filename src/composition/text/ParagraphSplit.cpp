#include "composition/text/ParagraphSplit.h"

#include "core/Text.h"

namespace scrivet {

void ParagraphSplit::follow(QStringView text, const std::optional<text::ChangedStretch> &changed)
{
    m_lastResplit = 0;
    // A stretch that does not fit the two lengths tells nothing.
    const bool known = changed && changed->at >= 0 && changed->removed >= 0 && changed->added >= 0 &&
        changed->at + changed->removed <= m_length && changed->at + changed->added == text.size() - (m_length - changed->at - changed->removed);
    if (known && !m_pieces.empty() && changed->removed == 0 && changed->added == 0)
        return;
    const qsizetype prefix = known ? changed->at : 0;
    const qsizetype suffix = known ? m_length - changed->at - changed->removed : 0;
    text::detail::recutParagraphPieces(
        m_pieces, text, prefix, suffix, text.size() - m_length,
        [this](QStringView piece) {
            const QStringView kept = piece.trimmed();
            if (kept.isEmpty())
                return QString();
            ++m_lastResplit;
            return kept.toString();
        },
        [](std::span<const Piece>, std::span<const Piece>) {});
    m_length = text.size();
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
