/*
 * Turns brief documents and the checklist drawn from them into plain text, in a long form and a
 * short one. `render` builds the long form: it sorts the sources, drops blank ones, wraps each in
 * a brief_document element and ends with `extractedSummary`. Reference text goes through
 * `applySelectedPages` on the way, which parses the page choice and marks the gaps.
 * `assignmentSummary` and `wordLimitLine` stand apart from that path and take the word limit as an
 * argument instead of reading it from the checklist. These three give none, not an empty string,
 * when there is nothing to say.
 */
#include "critique/engine/CritiqueBriefContext.h"

#include "core/Text.h"
#include "model/brief/BriefDocument.h"
#include "model/conversation/RevisionScope.h"

#include <algorithm>
#include <cmath>

namespace scrivet::CritiqueBriefContext {

namespace {

// Just 1 takes the singular, so a count that meets its limit exactly reads "0 words".
QString words(qint64 count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" word") : QStringLiteral(" words"));
}

// The sort key behind `ordered`: lower comes first. A value outside the three enumerators ranks
// with rubric, the same role `fromDocument` falls back to.
int roleRank(BriefRole role)
{
    switch (role) {
    case BriefRole::prompt: return 0;
    case BriefRole::rubric: return 1;
    case BriefRole::reference: return 2;
    }
    return 1;
}

// `render` uses the label twice: as the role attribute and as the title of a document whose own
// title is blank.
QString roleLabel(BriefRole role)
{
    switch (role) {
    case BriefRole::prompt: return QStringLiteral("Assignment");
    case BriefRole::rubric: return QStringLiteral("Rubric");
    case BriefRole::reference: return QStringLiteral("Reference");
    }
    return {};
}

// Decides in `render` whether the checklist gets a summary at all. `rubricLevels` is not tested,
// because `extractedSummary` prints levels only beside criteria and levels alone would add no
// line.
bool isEmpty(const BriefChecklist &checklist)
{
    return !checklist.wordLimit && !checklist.reader && checklist.sectionBudgets.empty() &&
        checklist.requirements.empty() && checklist.rubric.empty() && checklist.traceabilityChain.isEmpty() &&
        checklist.glossary.empty();
}

} // namespace

Source Source::fromDocument(const BriefDocument &document)
{
    // A stored role that matches no `BriefRole` is read as a rubric, so the document still reaches
    // the brief.
    return {enumFromRaw<BriefRole>(document.roleRaw()).value_or(BriefRole::rubric), document.title(), document.text(),
            document.selectedPages(), document.createdAt()};
}

// Takes the list by value and sorts that copy, so the caller's order is untouched.
QList<Source> ordered(QList<Source> sources)
{
    std::stable_sort(sources.begin(), sources.end(), [](const Source &a, const Source &b) {
        // The date decides only within one role: an old reference still comes after a newer
        // prompt.
        if (roleRank(a.role) != roleRank(b.role))
            return roleRank(a.role) < roleRank(b.role);
        return a.createdAt < b.createdAt;
    });
    return sources;
}

QString budgetPhrase(const BriefChecklist::SectionBudget &budget)
{
    const auto &min = budget.minWords;
    const auto &max = budget.maxWords;
    // Past this test at least one bound is set, so the branches below can dereference the other
    // one once they have found one missing.
    if (!min && !max)
        return QStringLiteral("no budget");
    // With a maximum alone, 300 reads "under 300 words", or "~300 words" when the budget is
    // approximate.
    if (!min)
        return (budget.approximate ? QStringLiteral("~") : QStringLiteral("under ")) + QString::number(*max) +
            QStringLiteral(" words");
    if (!max)
        return QStringLiteral("at least ") + QString::number(*min) + QStringLiteral(" words");
    // Equal bounds are a single target: 500 and 500 read "500 words", not "500–500 words".
    // `approximate` adds its "~" here and in the maximum-only case, but not to a true range.
    if (*min == *max)
        return (budget.approximate ? QStringLiteral("~") : QString()) + QString::number(*min) +
            QStringLiteral(" words");
    return QString::number(*min) + QStringLiteral("\u2013") + QString::number(*max) + QStringLiteral(" words");
}

QString extractedSummary(const BriefChecklist &checklist)
{
    QStringList lines{QStringLiteral("Extracted from the brief:")};
    if (checklist.wordLimit) {
        QString line = QStringLiteral("- Word limit: ") + QString::number(*checklist.wordLimit);
        // A scope that is present but empty is left out, which avoids a bare "()" after the
        // number.
        if (checklist.wordLimitScope && !checklist.wordLimitScope->isEmpty())
            line += QStringLiteral(" (") + *checklist.wordLimitScope + u')';
        lines.append(line);
    }
    if (!checklist.traceabilityChain.isEmpty())
        lines.append(QStringLiteral("- Traceability chain (each link must be traceable to the next): ") +
                     checklist.traceabilityChain.join(QStringLiteral(" \u2192 ")));
    if (!checklist.sectionBudgets.empty()) {
        lines.append(QStringLiteral("- Section structure and budgets:"));
        // Key "2", title "Methods" and bounds 400 and 600 give "  - 2 Methods: 400–600 words".
        for (const BriefChecklist::SectionBudget &budget : checklist.sectionBudgets)
            lines.append(QStringLiteral("  - ") + budget.key + u' ' + budget.title + QStringLiteral(": ") +
                         budgetPhrase(budget));
    }
    if (!checklist.rubric.empty()) {
        lines.append(QStringLiteral("- Rubric criteria (use these ids):"));
        for (const BriefChecklist::RubricCriterion &criterion : checklist.rubric) {
            QString line = QStringLiteral("  - id=\"") + criterion.id + QStringLiteral("\" ") + criterion.name;
            // The weight is printed as a whole percentage, halves rounded away from zero: 12.5
            // becomes "13%". A criterion without a weight gets no bracket.
            if (criterion.weight)
                line += QStringLiteral(" (weight ") + QString::number(qint64(std::round(*criterion.weight))) +
                    QStringLiteral("%)");
            lines.append(line);
        }
        if (!checklist.rubricLevels.isEmpty())
            lines.append(QStringLiteral("- Rubric levels, best to worst: ") +
                         checklist.rubricLevels.join(QStringLiteral(" | ")));
    }
    return lines.join(u'\n');
}

// Splits the item at hyphens or en dashes and accepts one or two positive integers. "7" gives (7,
// 7) and "1-2-3" gives none.
std::optional<PageRange> pageRange(QStringView item)
{
    QList<QStringView> parts;
    qsizetype start = 0;
    // The index runs one past the end so that the last part is closed like the others. The size
    // test must stay first in the condition, since it keeps `at` from being called out of bounds.
    for (qsizetype i = 0; i <= item.size(); ++i) {
        if (i == item.size() || item.at(i) == u'-' || item.at(i) == QChar(0x2013)) {
            if (i > start)
                parts.append(text::trimmedOfSpacesAndTabs(item.mid(start, i - start)));
            start = i + 1;
        }
    }
    if (parts.isEmpty() || parts.size() > 2)
        return std::nullopt;
    QList<qint64> numbers;
    for (const QStringView part : parts) {
        const std::optional<qint64> number = parseDecimalInteger(part);
        // Pages count from 1, so zero refuses the whole item, not just this part.
        if (!number || *number <= 0)
            return std::nullopt;
        numbers.append(*number);
    }
    // Puts the smaller number first, so "7-4" becomes (4, 7). `applySelectedPages` relies on first
    // not exceeding second.
    return PageRange{std::min(numbers.first(), numbers.last()), std::max(numbers.first(), numbers.last())};
}

QList<PageRange> pageRanges(const QString &selectedPages)
{
    QList<PageRange> ranges;
    // An item that `pageRange` refuses is dropped and the rest still count: "1-3, 0, 7" gives (1,
    // 3) and (7, 7). Ranges are neither sorted nor merged, which is harmless because the caller
    // only asks whether a page lies in one of them.
    for (const QStringView item : QStringView(selectedPages).split(u',', Qt::SkipEmptyParts)) {
        if (const std::optional<PageRange> range = pageRange(item))
            ranges.append(*range);
    }
    return ranges;
}

QString omissionMarker(qint64 first, qint64 last)
{
    if (first == last)
        return QStringLiteral("[page ") + QString::number(first) + QStringLiteral(" omitted]");
    return QStringLiteral("[pages ") + QString::number(first) + QStringLiteral("\u2013") + QString::number(last) +
        QStringLiteral(" omitted]");
}

QString applySelectedPages(const QString &text, const std::optional<QString> &selectedPages)
{
    const QString fallback = text::trimmed(text);
    const QList<PageRange> ranges = pageRanges(selectedPages.value_or(QString()));
    // Empty pieces are kept by this split, so a blank page still takes up its number and later
    // pages keep theirs.
    const QStringList pages = text.split(QChar(0x000c));
    // Without a usable range, or without a form feed in the text, the choice cannot be applied and
    // the whole text is returned.
    if (ranges.isEmpty() || pages.size() < 2)
        return fallback;
    QStringList output;
    // First page of the skipped run now open; unset while pages are being kept. With seven pages
    // and "1-3, 7", page 4 opens a run, 5 and 6 extend it, and page 7 closes it as "[pages 4–6
    // omitted]".
    std::optional<qint64> runStart;
    for (qint64 number = 1; number <= pages.size(); ++number) {
        const bool included = std::any_of(ranges.begin(), ranges.end(), [number](const PageRange &range) {
            return range.first <= number && number <= range.second;
        });
        if (included) {
            if (runStart) {
                output.append(omissionMarker(*runStart, number - 1));
                runStart.reset();
            }
            const QString page = text::trimmed(pages.at(number - 1));
            // A chosen page that is blank adds no text, but it has already ended the run before
            // it.
            if (!page.isEmpty())
                output.append(page);
        } else if (!runStart) {
            runStart = number;
        }
    }
    // A run that reaches the last page has no kept page after it to close it, so its marker is
    // written here.
    if (runStart)
        output.append(omissionMarker(*runStart, pages.size()));
    const QString joined = output.join(QStringLiteral("\n\n"));
    return joined.isEmpty() ? fallback : joined;
}

std::optional<QString> render(const QList<Source> &sources, const std::optional<BriefChecklist> &checklist)
{
    QList<Source> kept;
    for (const Source &source : ordered(sources)) {
        if (!text::isBlank(source.text))
            kept.append(source);
    }
    const bool hasChecklist = checklist && !isEmpty(*checklist);
    // A checklist alone is enough for a brief, and so is one document with text.
    if (kept.isEmpty() && !hasChecklist)
        return std::nullopt;
    QStringList lines{QStringLiteral("Assignment brief \u2014 the documents this paper is written for and graded "
                                     "against. Read the paper as the grader this brief describes.")};
    for (const Source &source : std::as_const(kept)) {
        const QString label = roleLabel(source.role);
        QString title = text::trimmed(source.title);
        if (title.isEmpty())
            title = label;
        // The title goes inside a double-quoted attribute, which a double quote of its own would
        // end early.
        title.replace(u'"', u'\'');
        lines.append(QString());
        lines.append(QStringLiteral("<brief_document role=\"") + label + QStringLiteral("\" title=\"") + title +
                     QStringLiteral("\">"));
        // The page choice is honoured for references only; prompts and rubrics go in whole, even
        // if they carry one.
        lines.append(source.role == BriefRole::reference ? applySelectedPages(source.text, source.selectedPages)
                                                         : text::trimmed(source.text));
        lines.append(QStringLiteral("</brief_document>"));
    }
    if (hasChecklist) {
        lines.append(QString());
        lines.append(extractedSummary(*checklist));
    }
    return lines.join(u'\n');
}

std::optional<QString> assignmentSummary(const std::optional<BriefChecklist> &checklist,
                                         std::optional<qint64> wordLimit, bool withHeading)
{
    QStringList lines;
    if (wordLimit)
        lines.append(QStringLiteral("Word limit: ") + QString::number(*wordLimit) +
                     QStringLiteral(" words (body and headings; notes and front matter don't count)."));
    if (checklist && !checklist->rubric.empty()) {
        QStringList names;
        for (const BriefChecklist::RubricCriterion &criterion : checklist->rubric)
            names.append(criterion.name);
        lines.append(QStringLiteral("Rubric criteria the paper is graded on: ") + names.join(QStringLiteral("; ")) +
                     u'.');
    }
    if (checklist && !checklist->glossary.empty()) {
        lines.append(QStringLiteral("Key terms as the course defines them \u2014 use these meanings:"));
        for (const BriefChecklist::GlossaryTerm &term : checklist->glossary)
            lines.append(QStringLiteral("- ") + term.term + QStringLiteral(": ") + term.definition);
    }
    // Tested before the heading is added, so the heading is never returned on its own.
    if (lines.isEmpty())
        return std::nullopt;
    if (!withHeading)
        return lines.join(u'\n');
    return QStringLiteral("Assignment brief (summary):\n") + lines.join(u'\n');
}

std::optional<QString> wordLimitLine(std::optional<qint64> limit, qint64 count)
{
    if (!limit)
        return std::nullopt;
    // Negative once the count passes the limit: 500 less 650 is -150, printed as "OVER the limit
    // by 150 words". A count equal to the limit is not over.
    const qint64 headroom = *limit - count;
    const QString status = headroom < 0 ? QStringLiteral("OVER the limit by ") + words(-headroom)
                                        : words(headroom) + QStringLiteral(" of headroom");
    return QStringLiteral("Word limit: ") + QString::number(*limit) + QStringLiteral(". Current count: ") +
        QString::number(count) +
        QStringLiteral(" (body and headings, each table cell counted; notes and front matter excluded). ") + status +
        u'.';
}

} // namespace scrivet::CritiqueBriefContext
