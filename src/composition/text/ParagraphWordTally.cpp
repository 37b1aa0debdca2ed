#include "composition/text/ParagraphWordTally.h"

#include "core/Text.h"

namespace scrivet {

ParagraphWordTally::ParagraphWordTally()
    : ParagraphWordTally([](QStringView text) { return text::splitIntoWords(text).size(); })
{
}

ParagraphWordTally::ParagraphWordTally(Counter counter) : m_counter(std::move(counter))
{
}

qsizetype ParagraphWordTally::count(const QString &text)
{
    m_lastRecounted = 0;
    const QStringView before(m_text);
    const QStringView after(text);
    // The stretch that changed: what lies between the common start and the
    // common end of the two texts.
    const qsizetype prefix = text::commonPrefixLength(before, after);
    if (!m_pieces.empty() && before.size() == after.size() && prefix == after.size())
        return m_total;
    text::detail::recutParagraphPieces(
        m_pieces, before, after, prefix, [this](QStringView piece) { return wordsOf(piece); },
        [&](std::span<const Piece> dropped, std::span<const Piece> fresh) {
            for (const Piece &piece : fresh)
                use(after.sliced(piece.start, piece.length), +1);
            for (const Piece &piece : dropped) {
                use(before.sliced(piece.start, piece.length), -1);
                m_total -= piece.payload;
            }
            for (const Piece &piece : fresh)
                m_total += piece.payload;
        });
    m_text = text;
    return m_total;
}

qsizetype ParagraphWordTally::wordsOf(QStringView piece)
{
    if (piece.isEmpty())
        return 0;
    const auto counted = m_counted.constFind(piece.toString());
    if (counted != m_counted.cend())
        return counted->words;
    ++m_lastRecounted;
    const qsizetype words = m_counter(piece);
    m_counted.insert(piece.toString(), Counted{words, 0});
    return words;
}

void ParagraphWordTally::use(QStringView piece, int change)
{
    if (piece.isEmpty())
        return;
    const auto counted = m_counted.find(piece.toString());
    if (counted == m_counted.end())
        return;
    counted->uses += change;
    if (counted->uses <= 0)
        m_counted.erase(counted);
}

} // namespace scrivet
