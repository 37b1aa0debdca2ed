#pragma once

#include "critique/engine/ParsedConfirmation.h"
#include "critique/engine/ParsedFinding.h"
#include "model/critique/CritiqueMechanicsItem.h"
#include "model/critique/CritiqueReadiness.h"
#include "model/critique/CritiqueRubricLine.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace scrivet {

// The reading one run of the critique reply has gathered so far.
struct CritiqueAggregate {
    QString openingHook;
    std::optional<qint64> disengagementParagraph;
    std::optional<QString> disengagementReason;
    QString centralArgument;
    std::optional<QString> recipientSimulation;
    std::optional<double> numericScore;
    QString fullCritique;
    // Only from a closed findings section.
    QList<ParsedFinding> findings;
    QList<ParsedConfirmation> confirmations;
    std::optional<CritiqueReadiness> readiness;
    std::optional<QString> readinessNote;
    QList<CritiqueRubricLine> rubric;
    QList<CritiqueMechanicsItem> mechanics;
    std::optional<QString> stopReason;
    std::optional<qint64> outputTokens;
    bool findingsClosed = false;
    bool fullCritiqueClosed = false;
    // The tag names of the sections whose closing tag arrived.
    QSet<QString> closedSections;

    friend bool operator==(const CritiqueAggregate &, const CritiqueAggregate &) = default;
};

} // namespace scrivet
