/*
 * Composes the faces and tool tips of the header's pills from the paper check, the outline's
 * current row and the editor's own count. The paper check pill settles count and limit first, then
 * derives its segments and its tool tip from the same numbers, so that the two agree. The outline
 * pill's visible title may be cut, while its accessible name keeps the whole title. Nothing is
 * stored between calls.
 */
#include "composition/core/HeaderPillText.h"

#include <QLocale>
#include <QTextBoundaryFinder>

namespace scrivet {

namespace {

// Follows the default locale: 1200 reads "1,200" in US English and may be grouped otherwise
// elsewhere.
QString grouped(qint64 number)
{
    return QLocale().toString(number);
}

QString plain(qint64 number)
{
    return QString::number(number);
}

// The text's first `count` user-perceived characters and how many it has.
std::pair<QString, qsizetype> graphemePrefix(const QString &text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    // Starts at the full size, so a text shorter than count comes back whole. The loop runs on
    // after the cut to learn the total: "abcd" with count 2 gives "ab" and 4. A count of 0 would
    // never match and return the whole text.
    qsizetype cut = text.size();
    while (finder.toNextBoundary() != -1) {
        ++seen;
        if (seen == count)
            cut = finder.position();
    }
    return {text.left(cut), seen};
}

} // namespace

QString headerPillPlainText(const QList<HeaderPillSegment> &segments)
{
    QStringList texts;
    for (const HeaderPillSegment &segment : segments)
        texts.append(segment.text);
    return texts.join(QStringLiteral(" · "));
}

PaperCheckPillSummary PaperCheckPillSummary::of(const std::optional<PaperCheck::Result> &check, qint64 fallbackCount,
                                                std::optional<qint64> limit)
{
    const qint64 count = check ? check->wordCount.count : fallbackCount;
    // The check's limit replaces the caller's only when it has one, so a check without a limit
    // still uses the piece's.
    if (check && check->wordCount.limit)
        limit = check->wordCount.limit;
    // Strictly greater: 1000 words against a limit of 1000 isn't over, and the tool tip then says
    // 0 words to the limit.
    const bool overLimit = limit && count > *limit;

    PaperCheckPillSummary summary;
    if (limit)
        summary.segments.append({grouped(count) + QStringLiteral(" / ") + grouped(*limit), overLimit});
    else
        summary.segments.append(
            {grouped(count) + (count == 1 ? QStringLiteral(" word") : QStringLiteral(" words")), false});

    qsizetype outside = 0;
    bool anyOver = false;
    // Starts false without a check or with no budgets; otherwise the loop over nothing would leave
    // it true and the pill would claim "budgets met".
    bool allWithin = check && !check->budgets.empty();
    if (check) {
        for (const PaperCheck::BudgetStatus &budget : check->budgets) {
            using Status = PaperCheck::BudgetStatus::Status;
            if (budget.status == Status::under || budget.status == Status::over)
                ++outside;
            anyOver = anyOver || budget.status == Status::over;
            // Any status but within clears the flag, even one that isn't counted as outside.
            allWithin = allWithin && budget.status == Status::within;
        }
    }
    // At most one segment follows the count, so submission issues appear only when no section is
    // outside and the budgets aren't all met. "outside" warns only for a section that is over, and
    // not when the total already warns: one over and two under within the limit give "3 outside"
    // as a warning, three under give it plain.
    if (outside > 0)
        summary.segments.append({plain(outside) + QStringLiteral(" outside"), anyOver && !overLimit});
    else if (allWithin)
        summary.segments.append({QStringLiteral("budgets met"), false});
    else if (check && !check->submissionIssues.empty())
        summary.segments.append({plain(qint64(check->submissionIssues.size())) + QStringLiteral(" to fix"), false});

    QStringList sentences;
    if (!limit)
        sentences.append(QStringLiteral("No word limit set. Add one in the brief."));
    else if (overLimit)
        sentences.append(grouped(count - *limit) + QStringLiteral(" words over the limit."));
    else
        sentences.append(grouped(*limit - count) + QStringLiteral(" words to the limit."));
    if (outside > 0)
        sentences.append(plain(outside) + (outside == 1 ? QStringLiteral(" section") : QStringLiteral(" sections")) +
                         QStringLiteral(" outside ") +
                         (outside == 1 ? QStringLiteral("its") : QStringLiteral("their")) +
                         QStringLiteral(" word budget."));
    sentences.append(
        QStringLiteral("Counts the body, headings, and table cells; not the title, notes, or front matter."));
    sentences.append(QStringLiteral("Click for the paper check: section budgets, submission checks, note form."));
    summary.toolTip = sentences.join(QLatin1Char(' '));
    return summary;
}

namespace outlinePill {

QString title(const std::optional<OutlineNavigator::Row> &current)
{
    if (!current || current->title.isEmpty())
        return QStringLiteral("Outline");
    // One pass yields both the cut text and the full length. A title of 32 graphemes is shown
    // whole, while one of 33 becomes 31 and the ellipsis, so the result never exceeds 32.
    const auto [first31, length] = graphemePrefix(current->title, 31);
    if (length <= 32)
        return current->title;
    return first31 + QChar(0x2026);
}

QString accessibleName(const std::optional<OutlineNavigator::Row> &current)
{
    return QStringLiteral("Outline. Current section: ") + (current ? current->title : QStringLiteral("none"));
}

QString toolTip()
{
    return QStringLiteral("Outline (Ctrl+Shift+O): jump to a section");
}

std::vector<OutlineNavigator::Row> rows(const std::optional<PaperCheck::Result> &check, bool isAcademicPaper,
                                        const std::vector<OutlineNavigator::Row> &plainRows)
{
    // A check wins even when isAcademicPaper is false.
    if (check)
        return OutlineNavigator::buildRows(check->sections, check->budgets);
    if (isAcademicPaper)
        return {};
    return plainRows;
}

} // namespace outlinePill

} // namespace scrivet
