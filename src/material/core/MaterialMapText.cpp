/*
 * Turns scores and prompt numbers into the words and figures of the material map, for its badges
 * and for FitCell, whose methods are defined here too. Percentages go through percent(), so a
 * badge and a cell round alike. Prompt numbers are printed as given, so callers must already count
 * them from 1.
 */
#include "material/core/MaterialMapText.h"

#include "core/Text.h"
#include "material/core/FitCell.h"

#include <cmath>

namespace scrivet {

qint64 MaterialMapText::percent(double value)
{
    // 0.625 gives 62.5 and so 63; a plain cast would cut it to 62.
    return static_cast<qint64>(std::round(value * 100));
}

QString MaterialMapText::projectTitle(const QString &title)
{
    const QString trimmed = text::trimmed(title);
    return trimmed.isEmpty() ? QStringLiteral("Untitled project") : trimmed;
}

QString MaterialMapText::surpriseBadge(double surpriseScore)
{
    return QStringLiteral("Surprise %1%").arg(percent(surpriseScore));
}

QString MaterialMapText::bestFitBadge(qsizetype promptNumber)
{
    return QStringLiteral("Best fit \u00B7 Prompt %1").arg(promptNumber);
}

QString MaterialMapText::promptChip(qsizetype promptNumber)
{
    return QStringLiteral("Prompt %1").arg(promptNumber);
}

QString FitCell::label() const
{
    return QStringLiteral("P%1").arg(promptNumber);
}

QString FitCell::scoreText() const
{
    return score ? QString::number(MaterialMapText::percent(*score)) : QStringLiteral("\u2014");
}

bool FitCell::isStrong() const
{
    // Compares the raw score, not the shown one: 0.596 reads "60" yet is not strong. An absent
    // score is not strong either.
    return score && *score >= 0.6;
}

QString FitCell::helpText() const
{
    return rationale ? *rationale : QStringLiteral("Tap to reserve this note for Prompt %1").arg(promptNumber);
}

QString FitCell::accessibleName() const
{
    return QStringLiteral("Prompt %1 fit").arg(promptNumber);
}

QString FitCell::scoreDescription() const
{
    return score ? QStringLiteral("%1 percent").arg(MaterialMapText::percent(*score)) : QStringLiteral("not scored");
}

QString FitCell::accessibleHint() const
{
    return isAssigned ? QStringLiteral("Reserved here. Activate to clear.")
                      : QStringLiteral("Activate to reserve this note here.");
}

} // namespace scrivet
