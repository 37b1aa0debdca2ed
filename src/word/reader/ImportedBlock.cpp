/*
 * Builds the printed marker of a list item from its format and ordinal.
 */
#include "word/reader/ImportedBlock.h"

namespace scrivet {

QString ImportedBlock::ListMarker::text() const
{
    // Letters repeat after 26: ordinal 27 gives "a". Adding 26 keeps ordinal 0 in range, giving
    // "z".
    const int letter = ((ordinal - 1) % 26 + 26) % 26;
    switch (format) {
    case Format::bullet: return QStringLiteral("- ");
    case Format::decimal: return QString::number(ordinal) + QStringLiteral(". ");
    case Format::lowerLetter: return QChar(u'a' + letter) + QStringLiteral(". ");
    case Format::upperLetter: return QChar(u'A' + letter) + QStringLiteral(". ");
    }
    return {};
}

} // namespace scrivet
