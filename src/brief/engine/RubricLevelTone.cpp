/*
 * Turns a level's index on a best-first scale into a tone: the two ends are fixed, and the levels
 * between are split by relative position.
 */
#include "brief/engine/RubricLevelTone.h"

#include "model/critique/CritiqueRubricLine.h"

namespace scrivet::rubricTone {

RubricLevelTone forLevel(const QString &level, const QStringList &levels)
{
    const qsizetype count = levels.size();
    if (count == 0)
        return RubricLevelTone::unknown;
    const std::optional<QString> matched = CritiqueRubricLine::matchLevel(level, levels);
    if (!matched)
        return RubricLevelTone::unknown;
    const qsizetype position = levels.indexOf(*matched);
    if (position == 0)
        return RubricLevelTone::top;
    if (position == count - 1)
        return RubricLevelTone::bottom;
    // With five levels the inner indices give 0.25, 0.5 and 0.75, so upper, middle and lower.
    const double x = double(position) / double(count - 1);
    if (x < 0.4)
        return RubricLevelTone::upper;
    return x <= 0.6 ? RubricLevelTone::middle : RubricLevelTone::lower;
}

} // namespace scrivet::rubricTone
