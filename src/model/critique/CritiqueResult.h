#pragma once

#include "core/Json.h"
#include "model/critique/CritiqueMechanicsItem.h"
#include "model/critique/CritiqueReadiness.h"
#include "model/critique/CritiqueRubricLine.h"
#include "model/critique/CritiqueSectionScope.h"
#include "model/critique/Recipient.h"
#include "store/Context.h"

#include <QByteArray>
#include <QUuid>
#include <optional>
#include <vector>

namespace scrivet {

class Draft;
class CritiqueFinding;

// One critique reading of one draft version: the verdict, what the reader
// heard and where they would stop, and, as JSON, the rubric estimate, the
// mechanics notes, the requirements audit, the section read and the reader.
// It owns its numbered findings and confirmations.
class CritiqueResult final : public store::Record {
    SCRIVET_RECORD(CritiqueResult)

public:
    struct Reading {
        QString openingHook;
        std::optional<qint64> disengagementParagraph;
        std::optional<QString> disengagementReason;
        QString centralArgument;
        std::optional<QString> recipientSimulation;
        std::optional<double> numericScore;
    };

    CritiqueResult();
    // `id` is the reading's critique record file's id.
    CritiqueResult(const QUuid &id, Reading reading, const QDateTime &createdAt, QString resultsFileRelativePath);

    store::Field<QString> openingHook{this};
    store::Field<std::optional<qint64>> disengagementParagraph{this};
    store::Field<std::optional<QString>> disengagementReason{this};
    store::Field<QString> centralArgument{this};
    store::Field<std::optional<QString>> recipientSimulation{this};
    store::Field<std::optional<double>> numericScore{this};
    store::Field<QDateTime> createdAt{this};
    store::Field<QString> resultsFileRelativePath{this};
    store::Field<std::optional<QByteArray>> recipientJSON{this};
    store::ToOne<Draft> draft{this};
    store::ToMany<class CritiqueFinding> findings{this, "critique"};
    store::ToMany<class CritiqueConfirmation> confirmations{this, "critique"};
    store::Field<std::optional<QString>> readinessRaw{this};
    store::Field<std::optional<QString>> readinessNote{this};
    store::Field<std::optional<QString>> rubricAssessmentJSON{this};
    store::Field<std::optional<QString>> mechanicsJSON{this};
    store::Field<bool> fullCritiqueCutOff{this, false};
    store::Field<std::optional<QString>> requirementsAuditJSON{this};
    store::Field<std::optional<bool>> includedMechanics{this};
    store::Field<std::optional<QString>> sectionScopeJSON{this};

    // The critique record file's name: the id in upper case and ".json".
    static QString resultsFileName(const QUuid &id);

    std::optional<CritiqueReadiness> readiness() const;
    void setReadiness(std::optional<CritiqueReadiness> readiness);

    std::optional<Recipient> recipient() const;
    void setRecipient(const std::optional<Recipient> &recipient);

    // No lines or items when absent or undecodable; one bad element spoils all.
    std::optional<std::vector<CritiqueRubricLine>> rubricAssessment() const;
    std::optional<std::vector<CritiqueMechanicsItem>> mechanics() const;
    // An empty list stores absent; lines and items are written with sorted keys.
    void setRubricAssessment(const std::vector<CritiqueRubricLine> &lines);
    void setMechanics(const std::vector<CritiqueMechanicsItem> &items);

    // Takes the audit's JSON form (absent for no audit, or when it could not
    // be encoded) and stores it with sorted keys.
    void setRequirementsAudit(const std::optional<Json> &audit);

    // No scope for a whole-paper reading or an undecodable one.
    std::optional<CritiqueSectionScope> sectionScope() const;
    void setSectionScope(const std::optional<CritiqueSectionScope> &scope);

    // The findings that are not dismissed, by number.
    QList<CritiqueFinding *> visibleFindings() const;
};

} // namespace scrivet
