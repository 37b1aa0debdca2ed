/*
 * Formats a pinned note for a prompt, with its dimension's label in brackets before the text.
 */
#include "model/discovery/PinnedNoteSnapshot.h"

namespace scrivet {

QString PinnedNoteSnapshot::promptLine() const
{
    const QString label = dimension ? coverageDimensionLabel(*dimension) : QStringLiteral("uncategorized");
    return u'[' + label + QStringLiteral("] ") + text;
}

} // namespace scrivet
