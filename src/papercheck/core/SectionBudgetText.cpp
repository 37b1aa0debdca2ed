/*
 * Words a section budget for the reader, choosing the phrase by which of the two bounds are set
 * and whether the budget is approximate. notFoundExplanation builds its sentence on rangeText.
 */
#include "papercheck/core/SectionBudgetText.h"

#include <QLocale>

namespace scrivet::SectionBudgetText {

QString rangeText(const BriefChecklist::SectionBudget &budget)
{
    const QLocale locale;
    const QString approximately = budget.approximate ? QStringLiteral("~") : QString();
    if (!budget.minWords && !budget.maxWords)
        return QStringLiteral("—");
    // The "~" takes the place of the words: an upper bound of 300 alone reads "under 300" when
    // exact and "~300" when approximate.
    if (!budget.minWords) {
        const QString max = locale.toString(*budget.maxWords);
        return budget.approximate ? approximately + max : QStringLiteral("under ") + max;
    }
    const QString min = locale.toString(*budget.minWords);
    if (!budget.maxWords)
        return budget.approximate ? approximately + min : QStringLiteral("at least ") + min;
    if (*budget.minWords == *budget.maxWords)
        return approximately + min;
    return approximately + min + QStringLiteral("–") + locale.toString(*budget.maxWords);
}

QString notFoundExplanation(const BriefChecklist::SectionBudget &budget)
{
    // A heading that is set but empty means the writer chose no match; an unset one gets the other
    // sentence.
    if (budget.matchedHeading && budget.matchedHeading->isEmpty())
        return QStringLiteral("You set this budget to match no part of the paper.");
    return QStringLiteral("The guidance budgets %1 words for %2; no section or label in the paper is named that.")
        .arg(rangeText(budget), budget.title);
}

} // namespace scrivet::SectionBudgetText
