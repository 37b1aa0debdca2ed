/*
 * Turns an issue's fields into one text key, which starts with the fixed name of its kind.
 */
#include "papercheck/core/SubmissionIssue.h"

namespace scrivet::PaperCheck {

QString SubmissionIssue::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::placeholder: return QStringLiteral("placeholder");
    case Kind::numberingGap: return QStringLiteral("numberingGap");
    case Kind::numberingDuplicate: return QStringLiteral("numberingDuplicate");
    case Kind::numberingOrder: return QStringLiteral("numberingOrder");
    case Kind::headingFormat: return QStringLiteral("headingFormat");
    case Kind::noteWithoutDefinition: return QStringLiteral("noteWithoutDefinition");
    case Kind::definitionWithoutNote: return QStringLiteral("definitionWithoutNote");
    case Kind::duplicateNote: return QStringLiteral("duplicateNote");
    case Kind::noteNumberingGap: return QStringLiteral("noteNumberingGap");
    case Kind::overWordLimit: return QStringLiteral("overWordLimit");
    }
    // Reached only by a value outside the enumerators; the key then starts with the dash.
    return {};
}

QString SubmissionIssue::identity() const
{
    // Severity is left out, so issues that differ only in it share a key. Paragraph 12 gives
    // "placeholder-12-…", no paragraph "overWordLimit--1-…".
    return rawValue(kind) + u'-' + QString::number(paragraph.value_or(-1)) + u'-' + message;
}

} // namespace scrivet::PaperCheck
