#pragma once
#include "brief/engine/BriefExtractionCoordinator.h"
#include "brief/engine/RequirementsAudit.h"
#include "brief/engine/RubricStanding.h"
#include "model/brief/BriefChecklist.h"
#include "model/brief/BriefRole.h"
#include "papercheck/core/BudgetStatus.h"
#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace scrivet {
class BriefDocument;
class Project;

// The texts and small rules the brief views show, kept apart from the
// widgets so the screens that embed them and the tests can call them. Pure:
// nothing here writes a record. Numbers that carry grouping use the current
// locale; counts of items and page numbers are plain digits.
namespace briefWording {

// ---- Documents ----

// The documents by role (prompt, rubric, reference; an unknown stored role
// ranks as rubric), then oldest first; equal ones keep the stored order.
QList<BriefDocument *> sortedDocuments(const Project &project);
// The document with that id among `sorted`, else the first one, else none.
BriefDocument *selectedDocument(const QList<BriefDocument *> &sorted, const std::optional<QUuid> &selectedID);
// "ASSIGNMENT", "RUBRIC" or "REFERENCE" from a stored role.
QString roleCaption(const QString &roleRaw);
// The title, or "Untitled" when it is empty.
QString displayTitle(const QString &title);
// "Remove “…”?" naming the stored title, "Untitled" for an empty one.
QString removalTitle(const QString &storedTitle);

// Words as the size line counts them, × 1.35, halves away from zero.
qint64 tokensForWords(qint64 words);
// "1,234 words · ≈1,666 tokens", then " · 3 of 12 pp." when the text has
// page breaks.
QString sizeLine(const QString &text, const std::optional<QString> &selectedPages);
QString sizeLine(const BriefDocument &document);
// "limit 2,000 · 3 budgets · 12 requirements …", or "Nothing to extract".
QString checklistSummary(const BriefChecklist &checklist);

// ---- Extraction status line ----

struct StatusLine {
    enum class State { reading, failed, read, notRead };
    State state = State::notRead;
    QString text;
    // The link's title ("Try again", "Read it now"); empty for none.
    QString action;
};
StatusLine statusLine(const std::optional<BriefExtractionCoordinator::Status> &status,
                      const std::optional<BriefChecklist> &stored, bool compact);

// ---- Extraction view ----

struct RequirementGroup {
    QString name;
    std::vector<BriefChecklist::Requirement> items;
    friend bool operator==(const RequirementGroup &, const RequirementGroup &) = default;
};
// Grouped by the exact `group` text, groups in the order of their first
// requirement, items in stored order.
std::vector<RequirementGroup> requirementGroups(const std::vector<BriefChecklist::Requirement> &requirements);
// The title of the first budget with the key, else the key itself.
QString parentTitle(const QString &key, const std::vector<BriefChecklist::SectionBudget> &budgets);
// Terms whose term or definition holds the query (trimmed of spaces and
// tabs, lower-cased) as a plain substring; all terms for an empty query.
std::vector<BriefChecklist::GlossaryTerm> filteredGlossary(const std::vector<BriefChecklist::GlossaryTerm> &terms,
                                                           const QString &query);
// "No term matches “…”." with the query as typed.
QString noTermMatches(const QString &query);
// The checklist shown for a document of a role: a reference keeps only its
// word limit, scope and glossary.
std::optional<BriefChecklist> usedChecklist(const std::optional<BriefChecklist> &stored, BriefRole role);
// What an earlier read of a reference listed that is not used: requirements,
// budgets and criteria, and one for a chain.
qint64 ignoredReferenceItemCount(const std::optional<BriefChecklist> &stored, BriefRole role);
// A limit, budgets, requirements, criteria, a chain, terms or a reader; a
// scope or levels alone do not count.
bool hasContent(const BriefChecklist &checklist);
// "12.5%" (at most one fraction digit); none without a weight.
std::optional<QString> rubricWeightText(const std::optional<double> &weight);

// ---- Overview and margin ----

// "3 criteria", ", equally weighted" when every weight is within 0.5 of the
// first.
QString criteriaSummary(const RubricStanding &standing);
// Without statuses the bare budget count; else "N outside" or "all within".
QString budgetsSummary(qsizetype budgetCount, const std::vector<PaperCheck::BudgetStatus> &statuses, bool hasOutline);
// "The paper is at 2,566 · 66 over" and whether it is over.
struct PaperStanding {
    QString text;
    bool over = false;
};
PaperStanding paperStanding(qint64 limit, qint64 paperWords);
// "2 met · 1 thin · 0 missing", or "not checked yet".
QString selfCheckSummary(const std::optional<RequirementsAudit> &audit);
// "3 formatting items (spacing, margins, forms) to check in the Word file."
QString formattingLine(qsizetype count);
// A self-check group's summary: its size without an audit, else the
// non-zero verdict counts.
QString groupSummary(qsizetype met, qsizetype thin, qsizetype missing, qsizetype size, bool hasAudit);
// The Measures picker's extra option and help.
QStringList matchOptions(const QStringList &targets, const std::optional<QString> &matchedHeading);
QString matchHelp(const std::optional<QString> &currentTitle);
// The label of a budget's status ("within", "at the line", "66 over",
// "12 under", "not found").
QString budgetStatusLabel(const PaperCheck::BudgetStatus &status);

// ---- Word limit ----

// The field's text read as a limit: only numeric characters of any script
// are kept, each mapped to its digit value; none when nothing is left, it
// overflows, or it is not above 0.
std::optional<qint64> parseWordLimit(const QString &fieldText);

// ---- Chip ----

// "Add the assignment or rubric", the kind alone, or "Rubric · 6 criteria".
QString chipTitle(const QString &kind, qsizetype documentCount, qsizetype criteriaCount);
// The chip's hover help.
QString chipHelp(qsizetype documentCount, const std::optional<qint64> &wordLimit);

} // namespace briefWording
} // namespace scrivet
