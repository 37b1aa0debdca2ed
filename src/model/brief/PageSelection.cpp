/*
 * Reads a typed page selection into page numbers, cuts a text down to those pages, and writes page
 * numbers back in short form. A selection is trimmed and split at commas, and each item adds a
 * page or a range to one ordered set, which sorts the pages and drops repeats. A single bad item
 * rejects the whole selection, and applyPageSelection then keeps the full text. Page numbers start
 * at 1, while the split list starts at 0.
 */
#include "model/brief/PageSelection.h"

#include "core/Text.h"
#include "model/conversation/RevisionScope.h"

#include <algorithm>
#include <set>

namespace scrivet::pages {

namespace {

// Both bounds are checked here, so addItem can fill a range knowing that its ends lie between 1
// and pageCount.
std::optional<qint64> pageNumber(QStringView part, qint64 pageCount)
{
    const auto n = parseDecimalInteger(part);
    if (!n || *n < 1 || *n > pageCount)
        return std::nullopt;
    return n;
}

// Adds the pages one item names; false when the item makes the selection invalid.
bool addItem(QStringView item, qint64 pageCount, std::set<qint64> &selected)
{
    // The number of parts decides the case: "4" gives one part and is a page, "3-5" gives two and
    // is a range, and "1-2-3" gives three and is rejected.
    const QList<QStringView> parts = item.split(u'-');
    if (parts.size() == 1) {
        const auto page = pageNumber(text::trimmedWithinLine(parts.at(0)), pageCount);
        if (!page)
            return false;
        selected.insert(*page);
        return true;
    }
    if (parts.size() != 2)
        return false;
    const auto first = pageNumber(text::trimmedWithinLine(parts.at(0)), pageCount);
    const auto last = pageNumber(text::trimmedWithinLine(parts.at(1)), pageCount);
    // A descending range such as "5-3" is rejected, not swapped. Nothing has been inserted yet at
    // this point.
    if (!first || !last || *last < *first)
        return false;
    // Stops at the last page rather than stepping past it, which would
    // overflow when the last page is the largest number there is.
    for (qint64 page = *first;; ++page) {
        selected.insert(page);
        if (page == *last)
            break;
    }
    return true;
}

} // namespace

QStringList splitPages(const QString &text)
{
    return text.split(formFeed);
}

// Counts separators without splitting, and agrees with the size of splitPages: two form feeds make
// three pages, and an empty text is one page.
qint64 pageCount(const QString &text)
{
    return text.count(formFeed) + 1;
}

bool hasPageBreaks(const QString &text)
{
    return text.contains(formFeed);
}

std::optional<std::vector<qint64>> parsePageSelection(QStringView selection, qint64 pageCount)
{
    const QString trimmed = text::trimmed(selection);
    if (trimmed.isEmpty() || pageCount < 1)
        return std::nullopt;
    std::set<qint64> selected;
    // Empty pieces are skipped, so "1,,3" and a trailing comma are accepted.
    for (QStringView piece : QStringView(trimmed).split(u',', Qt::SkipEmptyParts)) {
        QString item = text::trimmedWithinLine(piece).toString();
        // En and em dashes become hyphens, because addItem splits at hyphens only.
        item.replace(u'–', u'-').replace(u'—', u'-');
        if (item.isEmpty())
            continue;
        if (!addItem(item, pageCount, selected))
            return std::nullopt;
    }
    // Input such as "," passes the blank check above but names no page, so it ends here.
    if (selected.empty())
        return std::nullopt;
    return std::vector<qint64>(selected.begin(), selected.end());
}

QString applyPageSelection(const std::optional<QString> &selection, const QString &text)
{
    if (!selection)
        return text;
    const QStringList all = splitPages(text);
    // The page count comes from the list that is indexed below, so page - 1 is a valid index for
    // each selected page.
    const auto selected = parsePageSelection(*selection, all.size());
    if (!selected)
        return text;
    QStringList kept;
    for (qint64 page : *selected)
        kept.append(all.at(page - 1));
    return kept.join(formFeed);
}

QString formatPageSelection(std::vector<qint64> pages)
{
    // std::unique removes only neighbouring duplicates, so the sort has to come first. The vector
    // is a copy, and the caller's order stays as it was.
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    QStringList runs;
    auto writeRun = [&runs](qint64 first, qint64 last) {
        runs.append(first == last ? QString::number(first) : QString::number(first) + u'-' + QString::number(last));
    };
    // Each pass writes one run and jumps past it. For 1, 2, 4, 5, 6, 9 the runs start at indexes
    // 0, 2 and 5 and give "1-2", "4-6" and "9".
    for (size_t i = 0; i < pages.size();) {
        size_t end = i;
        while (end + 1 < pages.size() && pages[end + 1] == pages[end] + 1)
            ++end;
        writeRun(pages[i], pages[end]);
        i = end + 1;
    }
    return runs.join(u',');
}

} // namespace scrivet::pages
