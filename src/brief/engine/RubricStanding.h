#pragma once

#include "brief/engine/RubricLevelTone.h"
#include "model/brief/BriefChecklist.h"
#include "model/critique/CritiqueRubricLine.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace scrivet {

// The brief's rubric joined to the newest reading's estimate: one entry per
// criterion, in the brief's order, with the line the reading gave it.
struct RubricStanding {
    enum class Freshness { noReading, current, earlierDraft };

    struct Entry {
        BriefChecklist::RubricCriterion criterion;
        QString shortName;
        // The reading's line, its level in the brief's own wording when one
        // matches.
        std::optional<CritiqueRubricLine> line;

        // The line's level trimmed; none without a line or a level.
        std::optional<QString> estimatedLevel() const;
        RubricLevelTone tone(const QStringList &levels) const;
        friend bool operator==(const Entry &, const Entry &) = default;
    };

    std::vector<Entry> entries;
    QStringList levels;
    Freshness freshness = Freshness::noReading;

    // None without a checklist or without criteria. `lines` absent means no
    // reading; an empty list is a reading that placed nothing.
    static std::optional<RubricStanding> make(const std::optional<BriefChecklist> &checklist,
                                              const std::optional<std::vector<CritiqueRubricLine>> &lines,
                                              bool isCurrent);
    static QString deriveShortName(const QString &name);
    static bool isNumberingToken(QStringView word);

    friend bool operator==(const RubricStanding &, const RubricStanding &) = default;
};

} // namespace scrivet
