/*
 * Renders a list marker's format and ordinal as the prefix for its item.
 */
#include "brief/engine/BriefWordDocument.h"

namespace scrivet {

QString BriefWordDocument::ListMarker::text() const
{
    auto letter = [this] {
        // The double modulo keeps ordinals below 1 in range: 0 gives "z", and 27 wraps to "a".
        const qint64 position = ((ordinal - 1) % 26 + 26) % 26;
        return QChar(char16_t(u'a' + position));
    };
    switch (format) {
    case Format::bullet: return QStringLiteral("- ");
    case Format::decimal: return QString::number(ordinal) + QStringLiteral(". ");
    case Format::lowerLetter: return letter() + QStringLiteral(". ");
    case Format::upperLetter: return letter().toUpper() + QStringLiteral(". ");
    }
    return {};
}

} // namespace scrivet
