#pragma once

#include "composition/core/HeaderPillText.h"
#include "voice/engine/AITells.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace scrivet {

// The words of the editor column's header: the meta line, the final badge
// and line, and which rows of pills stand under the title.
namespace editorHeader {

// Student work (an application, a school assignment, or a writing type
// that names none) says "Ready to submit" where other pieces say "Final".
bool isStudentWork(const QString &writingTypeRaw);
// The writing type's display name; an unknown one reads "Application".
QString kindOfWriting(const QString &writingTypeRaw);
// "v3"
QString versionLabel(qint64 version);
QString versionToolTip();
// "0 words", "1 word", "1234 words": plain digits.
QString wordCountText(qsizetype count);
// "Last edited 5 minutes ago"
QString lastEditedText(const QDateTime &updatedAt, const QDateTime &now);
// "Make it final" or "Ready to submit".
QString makeItFinalTitle(bool studentWork);
QString makeItFinalToolTip();
// The button shows while the draft has paragraphs and is not final.
bool showsMakeItFinal(const std::optional<QDateTime> &finalizedAt, bool hasParagraphs);
// "FINAL · MAR 3, 2025", "READY TO SUBMIT · MAR 3, 2025"
QString finalBadgeText(const QDateTime &finalizedAt, bool studentWork,
                       const QTimeZone &zone = QTimeZone::systemTimeZone());
QString finalBadgeToolTip();
// "Final on Mar 3, 2025. Edits won't touch the final version."
QString finalLine(const QDateTime &finalizedAt, bool studentWork, const QTimeZone &zone = QTimeZone::systemTimeZone());

// Which pill rows the header shows.
struct PillRows {
    // Academic papers: paper check, AI tells, the rubric's place (the brief
    // chip meanwhile) and the outline, in a flow.
    bool pillFlow = false;
    // Other pieces: the outline and AI-tells row.
    bool outlineRow = false;
    bool outlineButton = false;
    bool aiTellsPill = false;
};
PillRows pillRows(bool isAcademicPaper, const std::vector<OutlineNavigator::Row> &outlineRows,
                  const std::optional<AITells::Result> &aiTells);

} // namespace editorHeader

} // namespace scrivet
