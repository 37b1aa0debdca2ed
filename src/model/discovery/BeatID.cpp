/*
 * Gives a beat's title by capitalising its raw name, except for two camel-case names that need a
 * hyphen.
 */
#include "model/discovery/BeatID.h"

namespace scrivet {

QString displayTitle(BeatID beat)
{
    switch (beat) {
    case BeatID::counterTension: return QStringLiteral("Counter-tension");
    case BeatID::throughLine: return QStringLiteral("Through-line");
    default: break;
    }
    const QString raw = rawValue(beat);
    return raw.left(1).toUpper() + raw.mid(1);
}

} // namespace scrivet
