/*
 * Splits a draft into sections that can be read alone and derives what goes with one of them, such
 * as its text, findings ceiling and newest stored reading. Scopes carry paragraph indexes and no
 * text, and sectionText splits the body again to use them, so a scope fits only the body it was
 * made from.
 */
#include "critique/engine/CritiqueSections.h"

#include "core/Text.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "papercheck/core/SectionBudgetText.h"
#include "word/markdown/DocxMarkdown.h"

#include <cmath>

namespace scrivet::CritiqueSections {

namespace {

constexpr qsizetype runWords = 600;

// The reading with the latest creation time; the first stored wins a tie.
template <typename Keep>
CritiqueResult *newest(Draft *draft, Keep keep)
{
    // Stays null when the draft has no reading that the filter accepts.
    CritiqueResult *best = nullptr;
    for (CritiqueResult *reading : draft->critiques()) {
        if (keep(*reading) && (!best || reading->createdAt() > best->createdAt()))
            best = reading;
    }
    return best;
}

} // namespace

CritiqueSectionScope fromDraftSection(const DraftScopeInference::Section &section)
{
    // Both ends shift by one, so section paragraphs 3 to 5 become scope paragraphs 2 to 4.
    return {section.title, section.paragraphs.first - 1, section.paragraphs.last - 1};
}

QList<CritiqueSectionScope> sections(const QString &body)
{
    const QStringList paragraphs = text::splitIntoParagraphs(body);
    QList<CritiqueSectionScope> scopes;
    const QList<DraftScopeInference::Section> headed = DraftScopeInference::sections(paragraphs);
    // Word runs are used only when there are no heading sections at all. A body with exactly one
    // heading section is not cut into runs; it yields an empty list below.
    if (!headed.isEmpty()) {
        for (const DraftScopeInference::Section &section : headed)
            scopes.append(fromDraftSection(section));
    } else {
        const QList<DraftScopeInference::Section> runs = DraftScopeInference::chunkSections(paragraphs, runWords);
        for (qsizetype n = 0; n < runs.size(); ++n) {
            CritiqueSectionScope scope = fromDraftSection(runs.at(n));
            // Replaces whatever title the run came with; numbering starts at 1.
            scope.title = QStringLiteral("Part ") + QString::number(n + 1);
            scopes.append(scope);
        }
    }
    return scopes.size() >= 2 ? scopes : QList<CritiqueSectionScope>{};
}

QString sectionText(const QString &body, qint64 firstParagraph, qint64 lastParagraph)
{
    const QStringList paragraphs = text::splitIntoParagraphs(body);
    if (paragraphs.isEmpty())
        return {};
    // In a body of 4 paragraphs the range -1...9 becomes 0...3, while 6...9 has its end cut to 3,
    // before its start, and gives no text.
    const qint64 last = std::min<qint64>(lastParagraph, paragraphs.size() - 1);
    const qint64 first = std::max<qint64>(firstParagraph, 0);
    if (last < first)
        return {};
    return paragraphs.mid(first, last - first + 1).join(QStringLiteral("\n\n"));
}

int findingsCeiling(qint64 words)
{
    // Adding half of 250 before the integer division does the rounding: 1,124 words give 4 and
    // 1,125 give 5. The clamp then lifts short sections to 3, and negative counts are taken as 0.
    const qint64 rounded = (std::max<qint64>(words, 0) + 125) / 250;
    return int(std::clamp<qint64>(rounded, 3, 8));
}

std::optional<QString> budgetLine(qint64 firstParagraph, const std::optional<PaperCheck::Result> &check)
{
    if (!check)
        return std::nullopt;
    using Status = PaperCheck::BudgetStatus::Status;
    for (const PaperCheck::BudgetStatus &status : check->budgets) {
        // A budget matches only by the paragraph where its section starts, counted from 0 like the
        // scope. The first match ends the search.
        if (status.status == Status::notFound || !status.paragraph || *status.paragraph != firstParagraph)
            continue;
        QString comparison;
        switch (status.status) {
        case Status::under:
            // The word "under" gives the direction, so the sign of the delta is dropped.
            comparison = QStringLiteral("under the budget by ") + QString::number(std::abs(status.delta)) +
                QStringLiteral(" words");
            break;
        case Status::within: comparison = QStringLiteral("within the budget"); break;
        case Status::over:
            comparison =
                QStringLiteral("over the budget by ") + QString::number(status.delta) + QStringLiteral(" words");
            break;
        // Skipped at the top of the loop; the label keeps the switch complete.
        case Status::notFound: break;
        }
        return QStringLiteral("Section budget from the brief: ") + SectionBudgetText::rangeText(status.budget) +
            QStringLiteral(" words. This section runs ") + QString::number(status.words) +
            QStringLiteral(" words of prose, ") + comparison + u'.';
    }
    return std::nullopt;
}

CritiqueResult *latestReading(const QList<Draft *> &drafts, const QString &body,
                              const std::optional<CritiqueSectionScope> &scope)
{
    for (Draft *draft : drafts) {
        if (draft->body() != body)
            continue;
        // The search ends at the first draft with this body. If none of its readings fits, the
        // result is null and later drafts with the same body are not tried.
        return newest(draft, [&scope](const CritiqueResult &reading) {
            const std::optional<CritiqueSectionScope> stored = reading.sectionScope();
            if (!scope)
                return !stored.has_value();
            // Only the range is compared, so a reading still matches when the section's title
            // differs.
            return stored && stored->firstParagraph == scope->firstParagraph &&
                stored->lastParagraph == scope->lastParagraph;
        });
    }
    return nullptr;
}

QString titleWithWordCount(const CritiqueSectionScope &scope, const QString &body, const QLocale &locale)
{
    // Counted with the same arguments as sectionWords in CritiqueService, so the title and the
    // request give the same number.
    const qsizetype words =
        DocxMarkdown::wordCount(sectionText(body, scope.firstParagraph, scope.lastParagraph), false, false);
    QLocale grouped = locale;
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    return scope.title + QStringLiteral(" \u00b7 ") + grouped.toString(qint64(words)) +
        (words == 1 ? QStringLiteral(" word") : QStringLiteral(" words"));
}

} // namespace scrivet::CritiqueSections
