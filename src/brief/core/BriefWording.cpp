/*
 * Turns documents, checklists, standings and audits into display strings and small decisions,
 * working only from the arguments and the current locale. Helpers at the top supply grouped
 * numbers, plurals and the role order, and larger functions build on them: sizeLine applies the
 * page selection before it counts words and estimates tokens, and statusLine hands a stored
 * checklist to checklistSummary. Nothing is kept between calls. Order matters in one place:
 * selectedDocument falls back to the first entry, which is the top-ranked document only if the
 * list came from sortedDocuments.
 */
#include "brief/core/BriefWording.h"

#include "core/Text.h"
#include "model/brief/BriefDocument.h"
#include "model/brief/PageSelection.h"
#include "model/project/Project.h"
#include "papercheck/core/PaperCheckRowText.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace scrivet::briefWording {

namespace {

const QString middleDot = QStringLiteral(" \u00B7 ");

// Ranks by the enum's numeric value, so the order in which BriefRole declares its values is the
// order of the document list.
int roleRank(const QString &raw)
{
    return static_cast<int>(briefRoleOrRubric(raw));
}

// Follows the default locale: 2566 reads 2,566 in US English and 2.566 in German.
QString grouped(qint64 number)
{
    return QLocale().toString(number);
}

QString counted(qsizetype count, const QString &singular, const QString &plural)
{
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? singular : plural);
}

} // namespace

QList<BriefDocument *> sortedDocuments(const Project &project)
{
    QList<BriefDocument *> documents = project.briefDocuments();
    // The sort is stable, so documents with the same role and creation time don't swap places from
    // one call to the next.
    std::stable_sort(documents.begin(), documents.end(), [](const BriefDocument *a, const BriefDocument *b) {
        const int ra = roleRank(a->roleRaw());
        const int rb = roleRank(b->roleRaw());
        if (ra != rb)
            return ra < rb;
        return a->createdAt() < b->createdAt();
    });
    return documents;
}

// An id that isn't in the list, such as that of a deleted document, is treated like no id and
// falls to the first entry.
BriefDocument *selectedDocument(const QList<BriefDocument *> &sorted, const std::optional<QUuid> &selectedID)
{
    if (selectedID) {
        for (BriefDocument *document : sorted) {
            if (document->id() == *selectedID)
                return document;
        }
    }
    return sorted.isEmpty() ? nullptr : sorted.first();
}

QString roleCaption(const QString &roleRaw)
{
    return briefRoleLabel(briefRoleOrRubric(roleRaw)).toUpper();
}

QString displayTitle(const QString &title)
{
    return title.isEmpty() ? QStringLiteral("Untitled") : title;
}

QString removalTitle(const QString &storedTitle)
{
    return QStringLiteral("Remove \u201C") + displayTitle(storedTitle) + QStringLiteral("\u201D?");
}

qint64 tokensForWords(qint64 words)
{
    // words × 1.35 in whole numbers, so 10 words give exactly 14.
    return (words * 135 + 50) / 100;
}

// Words and tokens cover only the selected pages, while the page total comes from the whole text;
// otherwise a selection of 3 pages could not be set against all 12.
QString sizeLine(const QString &text, const std::optional<QString> &selectedPages)
{
    const QString selected = pages::applyPageSelection(selectedPages, text);
    const qint64 words = text::splitIntoWords(selected).size();
    QString line = grouped(words) + QStringLiteral(" words \u00B7 \u2248") + grouped(tokensForWords(words)) +
        QStringLiteral(" tokens");
    if (pages::hasPageBreaks(text)) {
        const qint64 total = pages::pageCount(text);
        // Stays at the total when there is no selection or it can't be parsed, so the line then
        // reads 12 of 12 pp.
        qint64 chosen = total;
        if (selectedPages) {
            if (const auto parsed = pages::parsePageSelection(*selectedPages, total))
                chosen = static_cast<qint64>(parsed->size());
        }
        line += QStringLiteral(" \u00B7 %1 of %2 pp.").arg(QString::number(chosen), QString::number(total));
    }
    return line;
}

QString sizeLine(const BriefDocument &document)
{
    return sizeLine(document.text(), document.selectedPages());
}

// Adds a part only for what is present, in a fixed order. The limit is grouped by locale but the
// counts are plain digits. Scope, rubric levels and reader add no part.
QString checklistSummary(const BriefChecklist &checklist)
{
    QStringList parts;
    if (checklist.wordLimit)
        parts << QStringLiteral("limit ") + grouped(*checklist.wordLimit);
    if (!checklist.sectionBudgets.empty())
        parts << counted(checklist.sectionBudgets.size(), QStringLiteral("budget"), QStringLiteral("budgets"));
    if (!checklist.requirements.empty())
        parts << counted(checklist.requirements.size(), QStringLiteral("requirement"), QStringLiteral("requirements"));
    if (!checklist.rubric.empty())
        parts << counted(checklist.rubric.size(), QStringLiteral("criterion"), QStringLiteral("criteria"));
    if (!checklist.glossary.empty())
        parts << counted(checklist.glossary.size(), QStringLiteral("term"), QStringLiteral("terms"));
    if (!checklist.traceabilityChain.isEmpty())
        parts << QStringLiteral("a %1-link chain").arg(checklist.traceabilityChain.size());
    return parts.isEmpty() ? QStringLiteral("Nothing to extract") : parts.join(middleDot);
}

// The first match wins: a running read, then a failed one, then a stored checklist. A running or
// failed read therefore hides the checklist of an earlier read, and a status of another kind falls
// through to `stored`.
StatusLine statusLine(const std::optional<BriefExtractionCoordinator::Status> &status,
                      const std::optional<BriefChecklist> &stored, bool compact)
{
    using Kind = BriefExtractionCoordinator::Status::Kind;
    if (status && status->kind() == Kind::running)
        return {StatusLine::State::reading, QStringLiteral("Reading for limits, budgets, and criteria\u2026"), {}};
    if (status && status->kind() == Kind::failed) {
        const QString text = compact ? QStringLiteral("Couldn't read it; the text still counts")
                                     : status->sentence() + QStringLiteral(" The text still goes to every reading.");
        return {StatusLine::State::failed, text, QStringLiteral("Try again")};
    }
    if (stored)
        return {StatusLine::State::read, checklistSummary(*stored), {}};
    return {StatusLine::State::notRead, QStringLiteral("Not read for a checklist yet"), QStringLiteral("Read it now")};
}

// Keeps groups in a vector because a sorted map would lose the order of first appearance.
// Requirements in groups A, B, A give A with two items, then B.
std::vector<RequirementGroup> requirementGroups(const std::vector<BriefChecklist::Requirement> &requirements)
{
    std::vector<RequirementGroup> groups;
    for (const BriefChecklist::Requirement &requirement : requirements) {
        auto found = std::find_if(groups.begin(), groups.end(),
                                  [&](const RequirementGroup &group) { return group.name == requirement.group; });
        if (found == groups.end())
            groups.push_back({requirement.group, {requirement}});
        else
            found->items.push_back(requirement);
    }
    return groups;
}

// Keys are compared exactly. BriefExtractionService::parseChecklist lower-cases both a budget's
// key and its parent key, so the two meet here.
QString parentTitle(const QString &key, const std::vector<BriefChecklist::SectionBudget> &budgets)
{
    for (const BriefChecklist::SectionBudget &budget : budgets) {
        if (budget.key == key)
            return budget.title;
    }
    return key;
}

std::vector<BriefChecklist::GlossaryTerm> filteredGlossary(const std::vector<BriefChecklist::GlossaryTerm> &terms,
                                                           const QString &query)
{
    // Spaces, tabs and the other space separators go; line breaks stay.
    auto isTrimmed = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype begin = 0;
    qsizetype end = query.size();
    while (begin < end && isTrimmed(query.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(query.at(end - 1)))
        --end;
    const QString needle = query.mid(begin, end - begin).toLower();
    if (needle.isEmpty())
        return terms;
    std::vector<BriefChecklist::GlossaryTerm> listed;
    for (const BriefChecklist::GlossaryTerm &term : terms) {
        if (term.term.toLower().contains(needle) || term.definition.toLower().contains(needle))
            listed.push_back(term);
    }
    return listed;
}

QString noTermMatches(const QString &query)
{
    return QStringLiteral("No term matches \u201C") + query + QStringLiteral("\u201D.");
}

// Other roles, and a missing checklist, pass through unchanged. For a reference the copy starts
// empty and takes over named fields, so a field added to BriefChecklist stays out until it is
// copied here.
std::optional<BriefChecklist> usedChecklist(const std::optional<BriefChecklist> &stored, BriefRole role)
{
    if (!stored || role != BriefRole::reference)
        return stored;
    BriefChecklist used;
    used.wordLimit = stored->wordLimit;
    used.wordLimitScope = stored->wordLimitScope;
    used.glossary = stored->glossary;
    return used;
}

// Counts a chain once however long it is: 3 requirements, 2 budgets, 4 criteria and a 5-link chain
// give 10. Rubric levels and a reader aren't counted.
qint64 ignoredReferenceItemCount(const std::optional<BriefChecklist> &stored, BriefRole role)
{
    if (!stored || role != BriefRole::reference)
        return 0;
    return qint64(stored->requirements.size() + stored->sectionBudgets.size() + stored->rubric.size()) +
        (stored->traceabilityChain.isEmpty() ? 0 : 1);
}

// The exact opposite of BriefExtractionService::isEmpty, so a new checklist field has to be
// weighed in both.
bool hasContent(const BriefChecklist &checklist)
{
    return checklist.wordLimit || !checklist.sectionBudgets.empty() || !checklist.requirements.empty() ||
        !checklist.rubric.empty() || !checklist.traceabilityChain.isEmpty() || !checklist.glossary.empty() ||
        checklist.reader;
}

std::optional<QString> rubricWeightText(const std::optional<double> &weight)
{
    if (!weight || !std::isfinite(*weight))
        return std::nullopt;
    // Rounded to tenths first, so the whole-number test sees what will be shown: 24.96 becomes
    // 25.0 and prints 25%, while 12.46 prints 12.5%.
    const double tenths = std::round(*weight * 10.0) / 10.0;
    const bool whole = std::fabs(tenths - std::round(tenths)) < 1e-9;
    return QLocale().toString(tenths, 'f', whole ? 0 : 1) + QLatin1Char('%');
}

QString criteriaSummary(const RubricStanding &standing)
{
    const qsizetype n = standing.entries.size();
    QString text = QString::number(n) + QStringLiteral(" criteria");
    if (n >= 1) {
        const auto &first = standing.entries.front().criterion.weight;
        // Each weight is compared with the first, not with its neighbours, and one missing weight
        // rules the note out. Weights 16.7, 16.7 and 16.6 count as equal; 20 and 20.5 don't, as
        // the difference must stay below 0.5.
        const bool equal = first && std::all_of(standing.entries.begin(), standing.entries.end(), [&](const auto &e) {
                               return e.criterion.weight && std::fabs(*e.criterion.weight - *first) < 0.5;
                           });
        if (equal)
            text += QStringLiteral(", equally weighted");
    }
    return text;
}

QString budgetsSummary(qsizetype budgetCount, const std::vector<PaperCheck::BudgetStatus> &statuses, bool hasOutline)
{
    if (!hasOutline)
        return QString::number(budgetCount);
    const auto outside = std::count_if(statuses.begin(), statuses.end(), [](const PaperCheck::BudgetStatus &s) {
        return s.status == PaperCheck::BudgetStatus::Status::under ||
            s.status == PaperCheck::BudgetStatus::Status::over;
    });
    return outside == 0 ? QStringLiteral("all within") : QString::number(outside) + QStringLiteral(" outside");
}

PaperStanding paperStanding(qint64 limit, qint64 paperWords)
{
    const bool over = paperWords > limit;
    // Subtracted in the direction that can't go negative, since the word over or left carries the
    // sign. A paper at exactly the limit isn't over and reads 0 left.
    const qint64 difference = over ? paperWords - limit : limit - paperWords;
    return {QStringLiteral("The paper is at ") + grouped(paperWords) + middleDot + grouped(difference) +
                (over ? QStringLiteral(" over") : QStringLiteral(" left")),
            over};
}

QString selfCheckSummary(const std::optional<RequirementsAudit> &audit)
{
    if (!audit)
        return QStringLiteral("not checked yet");
    const auto counts = audit->statusCounts();
    // A verdict without an entry in the counts reads as 0, so all three numbers are shown.
    auto count = [&](RequirementsAudit::Status status) {
        const auto found = counts.find(status);
        return found == counts.end() ? qint64(0) : found->second;
    };
    return QStringLiteral("%1 met \u00B7 %2 thin \u00B7 %3 missing")
        .arg(QString::number(count(RequirementsAudit::Status::met)),
             QString::number(count(RequirementsAudit::Status::thin)),
             QString::number(count(RequirementsAudit::Status::missing)));
}

QString formattingLine(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" formatting item") +
        (count == 1 ? QString() : QStringLiteral("s")) +
        QStringLiteral(" (spacing, margins, forms) to check in the Word file.");
}

QString groupSummary(qsizetype met, qsizetype thin, qsizetype missing, qsizetype size, bool hasAudit)
{
    if (!hasAudit)
        return QString::number(size);
    QStringList parts;
    if (met > 0)
        parts << QString::number(met) + QStringLiteral(" met");
    if (thin > 0)
        parts << QString::number(thin) + QStringLiteral(" thin");
    if (missing > 0)
        parts << QString::number(missing) + QStringLiteral(" missing");
    // Empty when all three counts are 0; `size` is used only without an audit.
    return parts.join(middleDot);
}

// Appends a stored heading that the targets lack, so the picker can still show the current choice;
// one already listed isn't repeated.
QStringList matchOptions(const QStringList &targets, const std::optional<QString> &matchedHeading)
{
    QStringList options = targets;
    if (matchedHeading && !matchedHeading->isEmpty() && !targets.contains(*matchedHeading))
        options << *matchedHeading;
    return options;
}

QString matchHelp(const std::optional<QString> &currentTitle)
{
    if (currentTitle)
        return QStringLiteral("Measuring ") + *currentTitle + QLatin1Char('.');
    return QStringLiteral("No part of the paper is measured for this budget.");
}

QString budgetStatusLabel(const PaperCheck::BudgetStatus &status)
{
    return PaperCheckRowText::budgetLabel(status);
}

std::optional<qint64> parseWordLimit(const QString &fieldText)
{
    QString digits;
    for (const QChar c : fieldText) {
        // Numeric characters of every script are kept, but only ASCII digits
        // read as a number: other scripts' digits, fractions and numerals
        // make the text give no limit.
        if (!c.isNumber())
            continue;
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Separators are skipped rather than ending the number, so 2,000 words and 2 000 both give
        // 2000.
        digits += c;
    }
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Fails on a number too large for 64 bits, which gives no limit rather than a clipped one.
    const qint64 limit = digits.toLongLong(&ok);
    if (!ok || limit <= 0)
        return std::nullopt;
    return limit;
}

// Without a document the kind is ignored and the title becomes an invitation to add one. With
// documents but no criteria the kind stands alone, so a count of 0 isn't shown.
QString chipTitle(const QString &kind, qsizetype documentCount, qsizetype criteriaCount)
{
    if (documentCount < 1)
        return QStringLiteral("Add the assignment or rubric");
    if (criteriaCount < 1)
        return kind;
    return kind + middleDot + counted(criteriaCount, QStringLiteral("criterion"), QStringLiteral("criteria"));
}

QString chipHelp(qsizetype documentCount, const std::optional<qint64> &wordLimit)
{
    if (documentCount < 1)
        return QStringLiteral("Add the assignment, rubric, or a reference. Readings measure the paper against it.");
    QString help = QString::number(documentCount) + QStringLiteral(" document") +
        (documentCount == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(": how the paper is graded");
    if (wordLimit)
        help += QStringLiteral(" \u00B7 limit ") + grouped(*wordLimit) + QStringLiteral(" words");
    return help;
}

} // namespace scrivet::briefWording
