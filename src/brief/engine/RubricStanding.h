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

        // Where the reading placed the criterion on the brief's scale: a
        // listed level that meets the rubric or is low, a level the scale
        // does not list (shown and counted as the reading wrote it), or no
        // level at all.
        enum class Placement { unrated, meets, low, offScale };

        // The line's level trimmed; none without a line or a level.
        std::optional<QString> estimatedLevel() const;
        RubricLevelTone tone(const QStringList &levels) const;
        // Derived from `tone`, so a view that colours the level by its tone and
        // the rubric pill, which counts placements, agree on every criterion.
        Placement placement(const QStringList &levels) const;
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
