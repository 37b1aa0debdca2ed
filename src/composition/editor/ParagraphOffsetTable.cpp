/*
 * Keeps the places of the paragraphs that are not blank, in text order, so that an offset is found
 * by binary search. A small edit is followed by moving the later entries; when followEdit returns
 * false, the table still describes the old text and has to be built again before use.
 */
#include "composition/editor/ParagraphOffsetTable.h"

#include "core/DraftEscapes.h"
#include "core/Text.h"

#include <algorithm>

namespace scrivet {

ParagraphOffsetTable::ParagraphOffsetTable(QStringView text)
{
    qsizetype position = 0;
    while (true) {
        qsizetype end = text::nextParagraphBreak(text, position);
        const bool last = end < 0;
        if (last)
            end = text.size();
        const QStringView piece = text.mid(position, end - position);
        // Blank pieces get no number: in "A\n\n\n\nB" the empty piece at 3 is skipped, and B, at
        // 5, is paragraph 1.
        if (!text::isBlank(piece))
            m_chunks.push_back(TextRange{position, end - position});
        if (last)
            break;
        position = end + 2;
    }
}

bool ParagraphOffsetTable::followEdit(QStringView text, qsizetype position, qsizetype removed, qsizetype added,
                                      bool removedLineFeed)
{
    // The removed characters are no longer in the text, so the caller has to say whether a line
    // feed was among them.
    if (removedLineFeed || position < 0 || added < 0 || position + added > text.size())
        return false;
    const QStringView inserted = text.sliced(position, added);
    if (inserted.contains(u'\n'))
        return false;
    // Text put between two line feeds, or taken from between them, breaks
    // or makes a separator.
    const bool feedBefore = position > 0 && text[position - 1] == u'\n';
    const bool feedAfter = position + added < text.size() && text[position + added] == u'\n';
    if (feedBefore && feedAfter)
        return false;
    const std::optional<int> index = indexAt(position);
    if (!index)
        return false;
    TextRange &edited = m_chunks[size_t(*index)];
    if (position > edited.end())
        return false; // in a blank piece the table leaves out
    const qsizetype delta = added - removed;
    const TextRange grown{edited.location, edited.length + delta};
    // A paragraph that became blank would lose its number and shift the later ones, so this needs
    // a rebuild.
    if (grown.end() > text.size() || text::isBlank(text.sliced(grown.location, grown.length)))
        return false;
    // Written only after every check has passed. Replacing 2 units by 3 in a paragraph at 10 of
    // length 5 makes it 6 long and moves the later ones by 1.
    edited = grown;
    for (size_t i = size_t(*index) + 1; i < m_chunks.size(); ++i)
        m_chunks[i].location += delta;
    return true;
}

std::optional<TextRange> ParagraphOffsetTable::chunk(int index) const
{
    if (index < 0 || index >= count())
        return std::nullopt;
    return m_chunks[size_t(index)];
}

std::optional<int> ParagraphOffsetTable::indexAt(qsizetype offset) const
{
    // Finds the first paragraph starting after the offset; the one before it is the answer. With
    // starts at 0 and 5, offset 3 gives 0 and offset 5 gives 1.
    const auto after = std::upper_bound(m_chunks.begin(), m_chunks.end(), offset,
                                        [](qsizetype value, const TextRange &c) { return value < c.location; });
    if (after == m_chunks.begin())
        return std::nullopt;
    return int(after - m_chunks.begin()) - 1;
}

std::optional<TextRange> ParagraphOffsetTable::range(int index, const std::optional<QString> &quote, QStringView text,
                                                     std::optional<qsizetype> quoteOffset) const
{
    const std::optional<TextRange> piece = chunk(index);
    if (!piece || piece->end() > text.size())
        return std::nullopt;
    const QStringView paragraph = text.mid(piece->location, piece->length);
    // The quote is compared untrimmed at its offset, which picks the right one of several
    // occurrences. If it is not there, the search below takes over.
    if (quote && quoteOffset && *quoteOffset >= 0 && !quote->isEmpty() &&
        paragraph.mid(*quoteOffset).startsWith(*quote))
        return TextRange{piece->location + *quoteOffset, quote->size()};
    const QString needle = quote ? text::trimmed(*quote) : QString();
    const auto found = draftEscapes::quoteRange(paragraph, needle);
    // The found place counts from the paragraph's start, so its location is added; without a match
    // the whole piece is returned.
    return found ? TextRange{piece->location + found->first, found->second} : piece;
}

} // namespace scrivet
