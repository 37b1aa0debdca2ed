/*
 * Gives note flags a textual form: each kind has a fixed name, and that name joined with note and
 * message makes the identity, so flags that differ only in paragraph share one.
 */
#include "papercheck/core/NoteFlag.h"

namespace scrivet::PaperCheck {

QString NoteFlag::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::ibidFirst: return QStringLiteral("ibidFirst");
    case Kind::ibidAfterMultipleSources: return QStringLiteral("ibidAfterMultipleSources");
    case Kind::missingLocator: return QStringLiteral("missingLocator");
    case Kind::repeatedFullCitation: return QStringLiteral("repeatedFullCitation");
    case Kind::unitalicizedTitle: return QStringLiteral("unitalicizedTitle");
    }
    return {};
}

QString NoteFlag::identity() const
{
    return rawValue(kind) + u'-' + note + u'-' + message;
}

} // namespace scrivet::PaperCheck
