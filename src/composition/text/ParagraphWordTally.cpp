/*
 * Keeps a running word total for a draft by cutting it into paragraph pieces and counting only
 * texts it has no count for. Both count overloads end in recount, which recuts the changed
 * stretch, asks countingOf for the fresh pieces and moves the total by the difference. The hash of
 * counted texts holds an entry as long as some current piece uses it.
 */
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
    // The last text is at hand only when it was given this way too.
    const std::optional<text::ChangedStretch> changed = m_pieces.empty() || m_text.size() != m_length
        ? std::nullopt
        : std::optional(text::changedStretch(m_text, text));
    const qsizetype words = recount(text, changed);
    m_text = text;
    return words;
}

qsizetype ParagraphWordTally::count(QStringView text, const std::optional<text::ChangedStretch> &changed)
{
    // An empty m_text no longer matches m_length, so the next count(QString) does not compare with
    // a stale text. At length 0 it does match, and rightly so.
    m_text = QString();
    return recount(text, changed);
}

qsizetype ParagraphWordTally::recount(QStringView text, const std::optional<text::ChangedStretch> &changed)
{
    m_lastRecounted = 0;
    const std::optional<text::detail::UnchangedEnds> same =
        m_pieces.empty() ? std::nullopt : text::detail::unchangedEnds(changed, m_length, text.size());
    // Taken before m_length is overwritten, since it measures the new text against the last one.
    const qsizetype shift = text.size() - m_length;
    m_length = text.size();
    if (same && same->prefix + same->suffix == text.size() && shift == 0)
        return m_total;
    text::detail::recutParagraphPieces(
        m_pieces, text, same ? same->prefix : 0, same ? same->suffix : 0, shift,
        [this](QStringView piece) { return countingOf(piece); },
        [&](std::span<const Piece> dropped, std::span<const Piece> fresh) {
            // Fresh pieces are added before dropped ones are released. A paragraph cut anew with
            // the same text goes from 1 use to 2 and back to 1; the other way round its entry
            // would be erased at 0.
            for (const Piece &piece : fresh)
                use(piece.payload.text, +1);
            for (const Piece &piece : dropped) {
                use(piece.payload.text, -1);
                m_total -= piece.payload.words;
            }
            for (const Piece &piece : fresh)
                m_total += piece.payload.words;
        });
    return m_total;
}

ParagraphWordTally::Counting ParagraphWordTally::countingOf(QStringView piece)
{
    if (piece.isEmpty())
        return {};
    QString text = piece.toString();
    const auto counted = m_counted.constFind(text);
    if (counted != m_counted.cend())
        return {counted->words, counted.key()};
    ++m_lastRecounted;
    const qsizetype words = m_counter(piece);
    return {words, m_counted.insert(text, Counted{words, 0}).key()};
}

void ParagraphWordTally::use(const QString &piece, int change)
{
    if (piece.isEmpty())
        return;
    const auto counted = m_counted.find(piece);
    if (counted == m_counted.end())
        return;
    counted->uses += change;
    if (counted->uses <= 0)
        m_counted.erase(counted);
}

} // namespace scrivet
