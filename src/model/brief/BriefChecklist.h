#pragma once

#include "core/Json.h"
#include "model/brief/BriefRole.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace scrivet {

struct BriefChecklistSource;

// What a grader holds the paper to, as one brief document states it; also the
// project's checklist merged over all of its documents.
struct BriefChecklist {
    struct SectionBudget {
        QString key;
        QString title;
        std::optional<qint64> minWords;
        std::optional<qint64> maxWords;
        bool approximate = false;
        std::optional<QString> parentKey;
        std::optional<QString> matchedHeading;

        Json toJson() const;
        static SectionBudget fromJson(const QJsonValue &value);
        friend bool operator==(const SectionBudget &, const SectionBudget &) = default;
    };

    struct Requirement {
        QString id;
        QString group;
        QString text;
        bool isFormatting = false;

        Json toJson() const;
        static Requirement fromJson(const QJsonValue &value);
        friend bool operator==(const Requirement &, const Requirement &) = default;
    };

    struct RubricCriterion {
        QString id;
        QString name;
        std::optional<double> weight;
        std::optional<QString> topDescriptor;
        std::optional<QString> expectedDescriptor;
        std::optional<QString> shortName;

        // `shortName` trimmed when something is left, else a label derived
        // from `name`.
        QString resolvedShortName() const;

        Json toJson() const;
        static RubricCriterion fromJson(const QJsonValue &value);
        friend bool operator==(const RubricCriterion &, const RubricCriterion &) = default;
    };

    struct GlossaryTerm {
        QString term;
        QString definition;

        Json toJson() const;
        static GlossaryTerm fromJson(const QJsonValue &value);
        friend bool operator==(const GlossaryTerm &, const GlossaryTerm &) = default;
    };

    std::optional<qint64> wordLimit;
    std::optional<QString> wordLimitScope;
    std::vector<SectionBudget> sectionBudgets;
    std::vector<Requirement> requirements;
    std::vector<RubricCriterion> rubric;
    QStringList rubricLevels;
    QStringList traceabilityChain;
    std::vector<GlossaryTerm> glossary;
    std::optional<QString> reader;

    Json toJson() const;
    // Throws JsonError when a required key is missing, null or of the wrong type.
    static BriefChecklist fromJson(const QJsonValue &value);
    // UTF-8 JSON text in the default encoding; no value when it does not decode.
    QByteArray encoded() const;
    static std::optional<BriefChecklist> decoded(QByteArrayView utf8);

    // What a reference document contributes: its word limit, scope and glossary.
    BriefChecklist referenceContribution() const;

    // Folds the next document's checklist into this accumulated one.
    BriefChecklist merged(const BriefChecklist &next) const;

    // A re-read checklist that keeps the headings the writer matched in the
    // previous one, carried over by budget key.
    BriefChecklist keepingMatchedHeadings(const BriefChecklist &previous) const;

    // The project's checklist: the documents ordered by role (prompt, rubric,
    // reference) and then by date, stably; absent when none contributes.
    static std::optional<BriefChecklist> mergedOverDocuments(std::vector<BriefChecklistSource> documents);

    friend bool operator==(const BriefChecklist &, const BriefChecklist &) = default;
};

// One brief document as the merge sees it: its role, its date and its
// checklist when it has a readable one.
struct BriefChecklistSource {
    BriefRole role = BriefRole::rubric;
    QDateTime createdAt;
    std::optional<BriefChecklist> checklist;
};

// A requirement's text lowered and reduced to its runs of letters and
// numbers joined by single spaces: the duplicate test of the merge.
QString requirementComparisonText(QStringView text);

} // namespace scrivet
