/*
 * Turns the flat list of outline entries into nested rows, finds the innermost row around a
 * paragraph and counts findings per row. The lookups share one test: a row holds its first and
 * last paragraph and everything between. Since rows nest, a paragraph can lie in several of them,
 * and the counts are keyed by a row's first paragraph.
 */
#include "papercheck/core/OutlineNavigator.h"

#include "papercheck/core/NoteAnchorMap.h"

#include <QLocale>
#include <QSet>

namespace scrivet::OutlineNavigator {

namespace {

bool holds(const Row &row, int paragraph)
{
    return row.paragraph <= paragraph && paragraph <= row.lastParagraph;
}

} // namespace

QString Row::wordsLabel() const
{
    const QLocale locale;
    QString label = locale.toString(static_cast<qint64>(words)) + QStringLiteral(" word") +
        (words == 1 ? QString() : QStringLiteral("s"));
    if (!budget)
        return label;
    using Status = PaperCheck::BudgetStatus::Status;
    switch (budget->status) {
    case Status::under:
        // The delta is negative below the budget, so its sign is turned: -60 reads "60 under".
        return label + QStringLiteral(" · ") + locale.toString(-budget->delta) + QStringLiteral(" under");
    case Status::within: return label + QStringLiteral(" · within budget");
    case Status::over: return label + QStringLiteral(" · ") + locale.toString(budget->delta) + QStringLiteral(" over");
    case Status::notFound: break;
    }
    return label;
}

std::vector<Row> buildRows(const std::vector<PaperCheck::OutlineEntry> &entries,
                           const std::vector<PaperCheck::BudgetStatus> &budgets)
{
    QSet<int> headingStarts;
    for (const auto &entry : entries) {
        if (!entry.isOpening)
            headingStarts.insert(entry.paragraph);
    }
    if (headingStarts.isEmpty())
        return {};

    std::vector<Row> rows;
    std::vector<std::pair<int, int>> stack; // (rank, last paragraph)
    for (const auto &entry : entries) {
        // An opening that starts at the same paragraph as a heading would also share that
        // heading's key in the finding counts.
        if (entry.isOpening && headingStarts.contains(entry.paragraph))
            continue;
        // The stack holds the rows that may enclose this entry. One is dropped when it ended
        // before this paragraph or its rank is not smaller, and the number left is the depth:
        // ranks 1, 2, 2 under one long section give depths 0, 1, 1. This relies on entries
        // arriving in document order.
        while (!stack.empty() && !(stack.back().second >= entry.paragraph && stack.back().first < entry.rank))
            stack.pop_back();
        Row row;
        row.title = entry.displayText;
        row.paragraph = entry.paragraph;
        row.lastParagraph = entry.lastParagraph;
        row.words = entry.words;
        row.isOpening = entry.isOpening;
        row.depth = entry.isOpening ? 0 : static_cast<int>(stack.size());
        // The opening is never pushed, so nothing nests under it.
        if (!entry.isOpening)
            stack.emplace_back(entry.rank, entry.lastParagraph);
        for (const auto &status : budgets) {
            if (status.paragraph == entry.paragraph && status.status != PaperCheck::BudgetStatus::Status::notFound) {
                row.budget = status;
                break;
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<Row> currentRow(const std::vector<Row> &rows, std::optional<int> paragraph)
{
    if (!paragraph)
        return std::nullopt;
    const Row *best = nullptr;
    for (const Row &row : rows) {
        // Among nested rows the one that starts latest is the innermost; on a tie the earlier row
        // in the list stays.
        if (holds(row, *paragraph) && (!best || row.paragraph > best->paragraph))
            best = &row;
    }
    return best ? std::optional<Row>(*best) : std::nullopt;
}

std::map<int, int> findingCounts(const std::vector<Row> &rows, const std::vector<FindingAnchor> &anchors,
                                 const QString &body)
{
    std::map<int, int> counts;
    if (rows.empty() || anchors.empty())
        return counts;
    QSet<int> notes;
    for (const auto &anchor : anchors) {
        if (anchor.note)
            notes.insert(*anchor.note);
    }
    const std::map<int, NoteAnchorMap::Location> locations = NoteAnchorMap::locations(notes, body);
    for (const auto &anchor : anchors) {
        // The finding's own paragraph wins if some row holds it; otherwise the first place that
        // cites its note is used. A note that is defined but never cited gives no place, and the
        // finding is not counted.
        std::optional<int> chosen;
        if (anchor.paragraph &&
            std::any_of(rows.begin(), rows.end(), [&](const Row &row) { return holds(row, *anchor.paragraph); }))
            chosen = anchor.paragraph;
        else if (anchor.note) {
            const auto location = locations.find(*anchor.note);
            if (location != locations.end() && !location->second.citations.empty())
                chosen = location->second.citations.front().paragraph;
        }
        if (!chosen)
            continue;
        // With a section over 2 to 9 and a subsection over 4 to 6, a finding at 5 raises the
        // counts under both 2 and 4.
        for (const Row &row : rows) {
            if (holds(row, *chosen))
                ++counts[row.paragraph];
        }
    }
    return counts;
}

} // namespace scrivet::OutlineNavigator
