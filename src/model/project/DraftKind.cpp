/*
 * Turns a draft kind into its display text; a value outside the enum gives an empty string.
 */
#include "model/project/DraftKind.h"

namespace scrivet {

QString label(DraftKind kind)
{
    switch (kind) {
    case DraftKind::skeleton: return QStringLiteral("Skeleton");
    case DraftKind::fullDraft: return QStringLiteral("Full draft");
    case DraftKind::pastedDraft: return QStringLiteral("Pasted draft");
    }
    return {};
}

} // namespace scrivet
