#pragma once

#include "word/flows/PendingWordImport.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace scrivet {

// The words of the Word import's summary sheet, computed from the pending
// import so the sheet only lays them out.
namespace WordImportSummaryText {

// "OPEN A WORD FILE", or "UPDATE FROM WORD" in update mode.
QString eyebrow(const PendingWordImport::Mode &mode);
// Whether the toggle "This is an academic paper" starts on: the document has
// notes, or more than two headings.
bool startsAsAcademicPaper(const ImportSummary &summary);
// "What changes: " and the change summary, in update mode when there is one.
std::optional<QString> changeLine(const PendingWordImport &pending);
// The replace note of update mode, naming the version the text stays under.
std::optional<QString> replaceNote(const PendingWordImport &pending);
// The "Words" value: the count with digit grouping, and " / " with the limit.
QString wordsValue(qsizetype words, std::optional<qint64> wordLimit);
// "N words over the limit." when the count passes the limit.
std::optional<QString> overLimitLine(qsizetype words, std::optional<qint64> wordLimit);
// The items under "SET ASIDE OR CHANGED", in order; empty when nothing was.
QStringList setAsideItems(const ImportedDocument &document);
// "1 note", "2 notes".
QString counted(qsizetype count, const QString &noun);
// A number with the writer's digit grouping.
QString grouped(qsizetype number);

} // namespace WordImportSummaryText

} // namespace scrivet
