#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace scrivet {

class CritiqueResult;

// The stable foundations of an earlier reading of the same draft text, which
// a new reading is asked to stay consistent with.
struct CritiqueAnchor {
    struct RubricLevel {
        QString id;
        QString name;
        QString level;
        friend bool operator==(const RubricLevel &, const RubricLevel &) = default;
    };

    QString structuralVerdict;
    // Finding summaries, most load-bearing first.
    QStringList severityTieredIssues;
    // Empty unless the earlier reading was for the same recipient.
    QString recipientCore;
    QList<RubricLevel> priorRubricLevels;

    // None when the reading has no verdict, issues or rubric levels.
    static std::optional<CritiqueAnchor> fromReading(const CritiqueResult &reading, bool sameRecipient);
    static QString structuralVerdictText(const CritiqueResult &reading);
    // The block the request's tail carries for a re-reading.
    static QString rereadingBlock(const CritiqueAnchor &anchor);

    friend bool operator==(const CritiqueAnchor &, const CritiqueAnchor &) = default;
};

} // namespace scrivet
