/*
 * Joins a brief's rubric criteria to a reading's lines and sorts each result into a tone and a
 * placement. The make function builds one entry per criterion, finds its line and rewords the
 * level to the scale's own spelling. The entry's methods then work out level, tone and placement
 * on demand, from that line and the levels the caller passes in.
 */
#include "brief/engine/RubricStanding.h"

#include "core/Text.h"
#include "model/brief/RubricShortName.h"

namespace scrivet {

namespace {

const CritiqueRubricLine *lineFor(const BriefChecklist::RubricCriterion &criterion,
                                  const std::vector<CritiqueRubricLine> &lines)
{
    for (const CritiqueRubricLine &line : lines) {
        if (line.id == criterion.id)
            return &line;
    }
    // A second pass, so an id match on a later line wins over a name match on an earlier one.
    for (const CritiqueRubricLine &line : lines) {
        if (line.name.compare(criterion.name, Qt::CaseInsensitive) == 0)
            return &line;
    }
    return nullptr;
}

} // namespace

std::optional<QString> RubricStanding::Entry::estimatedLevel() const
{
    if (!line)
        return std::nullopt;
    QString level = text::trimmed(line->level);
    return level.isEmpty() ? std::nullopt : std::optional<QString>(std::move(level));
}

RubricLevelTone RubricStanding::Entry::tone(const QStringList &levels) const
{
    const std::optional<QString> level = estimatedLevel();
    return level ? rubricTone::forLevel(*level, levels) : RubricLevelTone::unknown;
}

RubricStanding::Entry::Placement RubricStanding::Entry::placement(const QStringList &levels) const
{
    // Tested first because tone gives unknown both for a missing level and for one the scale
    // lacks; only the second is offScale.
    if (!estimatedLevel())
        return Placement::unrated;
    switch (tone(levels)) {
    case RubricLevelTone::unknown: return Placement::offScale;
    case RubricLevelTone::lower:
    case RubricLevelTone::bottom: return Placement::low;
    case RubricLevelTone::top:
    case RubricLevelTone::upper:
    case RubricLevelTone::middle: break;
    }
    return Placement::meets;
}

std::optional<RubricStanding> RubricStanding::make(const std::optional<BriefChecklist> &checklist,
                                                   const std::optional<std::vector<CritiqueRubricLine>> &lines,
                                                   bool isCurrent)
{
    if (!checklist || checklist->rubric.empty())
        return std::nullopt;
    RubricStanding standing;
    standing.levels = checklist->rubricLevels;
    standing.freshness = !lines ? Freshness::noReading : isCurrent ? Freshness::current : Freshness::earlierDraft;
    for (const BriefChecklist::RubricCriterion &criterion : checklist->rubric) {
        Entry entry{criterion, criterion.resolvedShortName(), std::nullopt};
        if (lines) {
            if (const CritiqueRubricLine *found = lineFor(criterion, *lines)) {
                entry.line = *found;
                // A level that matches nothing stays as the reading wrote it, and placement then
                // reports it as offScale unless it is blank.
                if (std::optional<QString> level = CritiqueRubricLine::matchLevel(found->level, standing.levels))
                    entry.line->level = *level;
            }
        }
        standing.entries.push_back(std::move(entry));
    }
    return standing;
}

QString RubricStanding::deriveShortName(const QString &name)
{
    return rubric::deriveShortName(name);
}

bool RubricStanding::isNumberingToken(QStringView word)
{
    return rubric::isNumberingToken(word);
}

} // namespace scrivet
