/*
 * Reads a stored string back into a brief document's role, falling back when no case matches, and
 * gives each role its display label.
 */
#include "model/brief/BriefRole.h"

namespace scrivet {

BriefRole briefRoleOrRubric(QStringView raw)
{
    return enumFromRaw<BriefRole>(raw).value_or(BriefRole::rubric);
}

QString briefRoleLabel(BriefRole role)
{
    switch (role) {
    case BriefRole::prompt: return QStringLiteral("Assignment");
    case BriefRole::rubric: return QStringLiteral("Rubric");
    case BriefRole::reference: return QStringLiteral("Reference");
    }
    // Reached only when the value matches none of the three cases, for instance an integer cast to
    // the enum; the label is then empty.
    return {};
}

} // namespace scrivet
