#include "composition/text/ParagraphWordTally.h"

#include "core/Text.h"

#include <algorithm>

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
    const qsizetype suffix = text::commonSuffixLength(before, after, prefix);
    const qsizetype changedEnd = after.size() - suffix;
    const qsizetype shift = after.size() - before.size();

    // The pieces are cut again from the start of the piece that holds the
    // first change (the cut before it saw only unchanged text), until a cut
    // falls in the unchanged end where the old text had one too.
    auto first = std::upper_bound(m_pieces.begin(), m_pieces.end(), prefix,
                                  [](qsizetype at, const Piece &piece) { return at < piece.start; });
    if (first != m_pieces.begin())
        --first;
    const size_t firstOld = size_t(first - m_pieces.begin());
    std::vector<Piece> fresh;
    size_t resumeOld = m_pieces.size();
    qsizetype start = first == m_pieces.end() ? 0 : first->start;
    while (true) {
        const qsizetype separator = text::nextParagraphBreak(after, start);
        const qsizetype end = separator < 0 ? after.size() : separator;
        const QStringView piece = after.sliced(start, end - start);
        fresh.push_back(Piece{start, piece.size(), wordsOf(piece)});
        if (separator < 0)
            break;
        start = separator + 2;
        if (separator >= changedEnd) {
            const qsizetype oldStart = start - shift;
            const auto same = std::lower_bound(m_pieces.begin() + firstOld, m_pieces.end(), oldStart,
                                               [](const Piece &piece, qsizetype at) { return piece.start < at; });
            if (same != m_pieces.end() && same->start == oldStart) {
                resumeOld = size_t(same - m_pieces.begin());
                break;
            }
        }
    }

    for (const Piece &piece : fresh)
        use(after.sliced(piece.start, piece.length), +1);
    for (size_t i = firstOld; i < resumeOld; ++i) {
        use(before.sliced(m_pieces[i].start, m_pieces[i].length), -1);
        m_total -= m_pieces[i].words;
    }
    for (const Piece &piece : fresh)
        m_total += piece.words;

    std::vector<Piece> pieces;
    pieces.reserve(firstOld + fresh.size() + (m_pieces.size() - resumeOld));
    pieces.insert(pieces.end(), m_pieces.begin(), m_pieces.begin() + qsizetype(firstOld));
    pieces.insert(pieces.end(), fresh.begin(), fresh.end());
    for (size_t i = resumeOld; i < m_pieces.size(); ++i)
        pieces.push_back(Piece{m_pieces[i].start + shift, m_pieces[i].length, m_pieces[i].words});
    m_pieces = std::move(pieces);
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
