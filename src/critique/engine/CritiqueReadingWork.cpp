/*
 * Joins "critique.reading/" and the prompt's id; without an id the slash ends it.
 */
#include "critique/engine/CritiqueReadingWork.h"

namespace scrivet {

QString critiqueReadingWorkKind(const std::optional<QUuid> &promptID)
{
    return QStringLiteral("critique.reading/") + (promptID ? promptID->toString(QUuid::WithoutBraces) : QString());
}

} // namespace scrivet
