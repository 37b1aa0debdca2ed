/*
 * Turns a draft's stored values into the header's wording and picks the pill rows under the title.
 * No state is kept, and the current time and the zone come in as arguments, so the caller has to
 * ask again for "Last edited" to move on.
 */
#include "composition/core/EditorHeaderText.h"

#include "design/core/DateWording.h"
#include "model/project/WritingType.h"

namespace scrivet::editorHeader {

bool isStudentWork(const QString &writingTypeRaw)
{
    // Uses the same fallback as kindOfWriting, so an unknown type is student work here and
    // "Application" there.
    return isStudentKind(writingTypeOrStudentApplication(writingTypeRaw));
}

QString kindOfWriting(const QString &writingTypeRaw)
{
    return displayName(writingTypeOrStudentApplication(writingTypeRaw));
}

QString versionLabel(qint64 version)
{
    return QStringLiteral("v") + QString::number(version);
}

QString versionToolTip()
{
    return QStringLiteral("View versions of this draft");
}

QString wordCountText(qsizetype count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" word") : QStringLiteral(" words"));
}

QString lastEditedText(const QDateTime &updatedAt, const QDateTime &now)
{
    return QStringLiteral("Last edited ") + fullRelativeDate(updatedAt, now);
}

QString makeItFinalTitle(bool studentWork)
{
    return studentWork ? QStringLiteral("Ready to submit") : QStringLiteral("Make it final");
}

QString makeItFinalToolTip()
{
    return QStringLiteral("Mark this piece done. You can still change it later.");
}

bool showsMakeItFinal(const std::optional<QDateTime> &finalizedAt, bool hasParagraphs)
{
    return !finalizedAt && hasParagraphs;
}

QString finalBadgeText(const QDateTime &finalizedAt, bool studentWork, const QTimeZone &zone)
{
    // The zone decides the calendar day: a time near midnight can give a different date elsewhere.
    // Badge and final line need the same zone to agree.
    return (studentWork ? QStringLiteral("READY TO SUBMIT") : QStringLiteral("FINAL")) + QStringLiteral(" · ") +
        monthDayYearText(finalizedAt, zone).toUpper();
}

QString finalBadgeToolTip()
{
    return QStringLiteral("Edits won't touch the final version. The piece goes back to Revising if you change it.");
}

QString finalLine(const QDateTime &finalizedAt, bool studentWork, const QTimeZone &zone)
{
    return (studentWork ? QStringLiteral("Ready to submit") : QStringLiteral("Final")) + QStringLiteral(" on ") +
        monthDayYearText(finalizedAt, zone) + QStringLiteral(". Edits won't touch the final version.");
}

PillRows pillRows(bool isAcademicPaper, const std::vector<OutlineNavigator::Row> &outlineRows,
                  const std::optional<AITells::Result> &aiTells)
{
    PillRows rows;
    // No result yet and a result without hits count the same.
    const bool hasHits = aiTells && !aiTells->hits.isEmpty();
    if (isAcademicPaper) {
        // The flow stands even with no outline and no hits, as it also holds other pills.
        rows.pillFlow = true;
        rows.outlineButton = !outlineRows.empty();
        rows.aiTellsPill = hasHits;
        return rows;
    }
    // Either part is enough for the row: with an empty outline and two hits it shows the pill
    // without the outline button.
    rows.outlineRow = !outlineRows.empty() || hasHits;
    rows.outlineButton = !outlineRows.empty();
    rows.aiTellsPill = rows.outlineRow && hasHits;
    return rows;
}

} // namespace scrivet::editorHeader
