#include "brief/core/BriefPageTally.h"

#include "brief/engine/PDFReferenceImporter.h"
#include "core/Text.h"

#include <algorithm>

namespace scrivet {

namespace {

// A page's words: a word starts at each unit that is not white space after
// one that is. Units below U+0300 and the dashes, quotation marks and bullets
// of U+2010 to U+2027 are characters of their own; any other unit could join
// a neighbour into one character, which matters only where it is white space
// or stands next to white space. Such a page is counted by characters.
qint64 briefPageWordCount(QStringView page)
{
    qint64 words = 0;
    bool previousSpace = true;
    bool previousJoins = false;
    for (const QChar unit : page) {
        const char16_t code = unit.unicode();
        const bool joins = code >= 0x300 && (code < 0x2010 || code > 0x2027);
        const bool space = unit.isSpace();
        if ((joins && (space || previousSpace)) || (previousJoins && space))
            return text::splitIntoWords(page).size();
        words += !space && previousSpace;
        previousSpace = space;
        previousJoins = joins;
    }
    return words;
}

} // namespace

BriefPageTally::BriefPageTally(const QString &text) : m_pages(1, measure(QStringView()))
{
    replace(text, 0, 0, text.size());
}

BriefPageTally::Page BriefPageTally::measure(QStringView page)
{
    return {page.size(), briefPageWordCount(page), PDFReferenceImporter::pageLead(page)};
}

void BriefPageTally::replace(QStringView before, QStringView after)
{
    const text::ChangedStretch changed = text::changedStretch(before, after);
    replace(after, changed.at, changed.removed, changed.added);
}

void BriefPageTally::replace(QStringView text, qsizetype at, qsizetype removed, qsizetype added)
{
    // The pages the edit touched: from the one holding `at` to the one
    // holding the end of what was removed (a page ends at its form feed).
    size_t first = 0;
    qsizetype start = 0;
    while (first + 1 < m_pages.size() && start + m_pages[first].length < at) {
        start += m_pages[first].length + 1;
        ++first;
    }
    size_t last = first;
    qsizetype end = start + m_pages[first].length;
    while (last + 1 < m_pages.size() && end < at + removed) {
        ++last;
        end += 1 + m_pages[last].length;
    }
    const QStringView region = text.sliced(start, end + added - removed - start);
    std::vector<Page> made;
    for (qsizetype from = 0;;) {
        const qsizetype feed = region.indexOf(u'\f', from);
        made.push_back(measure(region.sliced(from, (feed < 0 ? region.size() : feed) - from)));
        if (feed < 0)
            break;
        from = feed + 1;
    }

    const auto from = m_pages.begin() + qsizetype(first);
    const auto to = m_pages.begin() + qsizetype(last) + 1;
    const auto sameLead = [](const Page &a, const Page &b) { return a.lead == b.lead; };
    const bool leadsChanged = !std::equal(made.begin(), made.end(), from, to, sameLead);
    for (auto page = from; page != to; ++page)
        m_words -= page->words;
    for (const Page &page : made)
        m_words += page.words;
    m_pages.insert(m_pages.erase(from, to), made.begin(), made.end());
    if (leadsChanged)
        ++m_leadsRevision;
}

qint64 BriefPageTally::wordCount(const std::vector<qint64> &pages) const
{
    qint64 words = 0;
    for (qint64 page : pages) {
        if (page >= 1 && page <= pageCount())
            words += m_pages[size_t(page - 1)].words;
    }
    return words;
}

std::vector<ReferencePageLead> BriefPageTally::leads() const
{
    std::vector<ReferencePageLead> leads;
    leads.reserve(m_pages.size());
    for (const Page &page : m_pages)
        leads.push_back(page.lead);
    return leads;
}

} // namespace scrivet
