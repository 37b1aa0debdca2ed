/*
 * Derives the identifier, summary line, word count and student flag that go with a finished piece.
 * These are computed from the stored fields or the given text, and nothing is changed.
 */
#include "word/flows/FinalMoment.h"

#include "core/RawEnum.h"
#include "model/project/WritingType.h"

#include <QRegularExpression>

namespace scrivet {

QString FinalMoment::id() const
{
    return projectID.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('-') + QString::number(finalVersion);
}

QString FinalMoment::summaryLine() const
{
    QStringList parts;
    if (firstVersion < finalVersion)
        parts << QStringLiteral("v%1 \u2192 v%2").arg(firstVersion).arg(finalVersion);
    // With a single version there is no change to show, so only the final count appears, even if
    // the two counts differ.
    if (firstVersion == finalVersion || firstWords == finalWords)
        parts << QString::number(finalWords) + QStringLiteral(" words");
    else
        parts << QStringLiteral("%1 \u2192 %2 words").arg(firstWords).arg(finalWords);
    if (readings > 0)
        parts << QString::number(readings) + QStringLiteral(" critique reading") +
                (readings == 1 ? QString() : QStringLiteral("s"));
    return parts.join(QStringLiteral(" \u00B7 "));
}

qsizetype FinalMoment::wordCount(const QString &text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    // Skipping empty parts keeps leading or trailing white space from counting as a word, and
    // makes an empty text 0.
    return text.split(space, Qt::SkipEmptyParts).size();
}

bool FinalMoment::isStudentWriting(const QString &writingTypeRaw)
{
    const std::optional<WritingType> type = enumFromRaw<WritingType>(writingTypeRaw);
    // A raw value that matches no writing type is treated as student work.
    return !type || *type == WritingType::studentApplication || *type == WritingType::studentSchoolAssignment;
}

} // namespace scrivet
