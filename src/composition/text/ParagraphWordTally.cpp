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

qsizetype ParagraphWordTally::count(QStringView text)
{
    QMultiHash<size_t, Entry> kept;
    kept.reserve(m_entries.size());
    m_lastRecounted = 0;
    qsizetype total = 0;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u"\n\n", start);
        if (end < 0)
            end = text.size();
        if (end > start)
            total += countOf(text.sliced(start, end - start), kept);
        start = end + 2;
    }
    m_entries = std::move(kept);
    return total;
}

qsizetype ParagraphWordTally::countOf(QStringView paragraph, QMultiHash<size_t, Entry> &kept)
{
    const size_t key = qHash(paragraph);
    for (auto it = kept.constFind(key); it != kept.cend() && it.key() == key; ++it) {
        if (it->text == paragraph)
            return it->words;
    }
    for (auto it = m_entries.constFind(key); it != m_entries.cend() && it.key() == key; ++it) {
        if (it->text == paragraph) {
            kept.insert(key, *it);
            return it->words;
        }
    }
    ++m_lastRecounted;
    Entry entry{paragraph.toString(), m_counter(paragraph)};
    kept.insert(key, entry);
    return entry.words;
}

} // namespace scrivet
