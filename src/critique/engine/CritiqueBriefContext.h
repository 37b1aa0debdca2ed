#pragma once

#include "model/brief/BriefChecklist.h"
#include "model/brief/BriefRole.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace scrivet {

class BriefDocument;

// The assignment brief as one block of text for a reading of a paper: the
// brief documents in order, reference pages limited to the writer's choice,
// and what was extracted from them. Pure functions.
namespace CritiqueBriefContext {

struct Source {
    BriefRole role = BriefRole::rubric;
    QString title;
    // Pages separated by form feeds when the text came from a paged file.
    QString text;
    // "1-3, 7"; none means all.
    std::optional<QString> selectedPages;
    QDateTime createdAt;

    static Source fromDocument(const BriefDocument &document);
    friend bool operator==(const Source &, const Source &) = default;
};

using PageRange = std::pair<qint64, qint64>;

// None when there is nothing to say.
std::optional<QString> render(const QList<Source> &sources, const std::optional<BriefChecklist> &checklist);
// By role (prompt, rubric, reference), then by date; stable.
QList<Source> ordered(QList<Source> sources);
QString extractedSummary(const BriefChecklist &checklist);
// "under 300 words", "~400 words", "400–600 words", "no budget", …
QString budgetPhrase(const BriefChecklist::SectionBudget &budget);
// The chosen pages, each skipped run written as "[pages 4–5 omitted]".
QString applySelectedPages(const QString &text, const std::optional<QString> &selectedPages);
QList<PageRange> pageRanges(const QString &selectedPages);
std::optional<PageRange> pageRange(QStringView item);
QString omissionMarker(qint64 first, qint64 last);
// The short brief for the mentor conversation; none when it would be empty.
// Without `withHeading` the lines stand alone, with no "Assignment brief
// (summary):" line above them.
std::optional<QString> assignmentSummary(const std::optional<BriefChecklist> &checklist,
                                         std::optional<qint64> wordLimit, bool withHeading = true);
// "Word limit: 500. Current count: 650 (…). OVER the limit by 150 words.";
// none without a limit.
std::optional<QString> wordLimitLine(std::optional<qint64> limit, qint64 count);

} // namespace CritiqueBriefContext

} // namespace scrivet
