#pragma once

#include "papercheck/core/BudgetStatus.h"
#include "papercheck/core/SubmissionIssue.h"
#include "papercheck/core/UnsupportedParagraph.h"

#include <QColor>
#include <QRectF>
#include <optional>

namespace scrivet::PaperCheckRowText {

// "within" ("at the line" near an edge), "120 under", "1,040 over", "not found".
QString budgetLabel(const PaperCheck::BudgetStatus &status);
// Slate under, accent within (light ochre near an edge), ochre over, faint
// ink when not found.
QColor budgetTone(const PaperCheck::BudgetStatus &status);
// "420 words in 2. Method · budget ~400–600"; the matched title only when
// it differs from the budget's own.
QString budgetDetail(const PaperCheck::BudgetStatus &status);

// The layers of a budget bar of the given size.
struct BudgetBarGeometry {
    QRectF track;
    QRectF band;
    QRectF fill;
    std::optional<double> marker; // x of the upper bound's line

    friend bool operator==(const BudgetBarGeometry &, const BudgetBarGeometry &) = default;
};
BudgetBarGeometry budgetBar(const PaperCheck::BudgetStatus &status, double width, double height);

// "no notes", "1 note", "3 notes".
QString notesLabel(const QStringList &notes);
// "120 words, no note · " and the preview.
QString unsupportedText(const PaperCheck::UnsupportedParagraph &paragraph);
// "¶" and the writer's number of the paragraph at `index` (from 0): the
// writer counts from 1.
QString paragraphSign(int index);
// "Go to paragraph " and the writer's number of the paragraph at `index`.
QString chipAccessibleName(int index);
// "n." and the note's label.
QString noteNumber(const QString &label);
// Faint ink for info, ochre for a warning, deep ochre for a problem.
QColor severityColor(PaperCheck::SubmissionIssue::Severity severity);
// "info", "warning" or "problem", for accessibility.
QString severityName(PaperCheck::SubmissionIssue::Severity severity);

// The word-count line: "1,250 words", "of 1,500", "250 left" or "40 over".
QString countText(qint64 count);
QString limitText(qint64 limit);
QString remainderText(qint64 count, qint64 limit);
QColor remainderColor(qint64 count, qint64 limit);

} // namespace scrivet::PaperCheckRowText
