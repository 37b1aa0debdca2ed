/*
 * Supplies the fixed texts, one shown to the writer and one logged, for an empty draft.
 */
#include "composition/services/DraftGenerationError.h"

namespace scrivet {

QString DraftGenerationError::description() const
{
    return QStringLiteral("Scrivet didn't return a draft. Try again.");
}

QString DraftGenerationError::detail() const
{
    return QStringLiteral("emptyDraft");
}

} // namespace scrivet
