/*
 * Lays out one submission issue as a row of severity glyph, message and optional paragraph chip,
 * all fixed at construction.
 */
#include "papercheck/IssueRow.h"

#include "design/core/Palette.h"
#include "papercheck/FormattedText.h"
#include "papercheck/PanelWidgets_p.h"
#include "papercheck/ParagraphChips.h"
#include "papercheck/core/PaperCheckRowText.h"

#include <QHBoxLayout>

namespace scrivet {

namespace {

// The switch covers the three severities; the return after it serves a value outside the enum.
Symbol glyphOf(PaperCheck::SubmissionIssue::Severity severity)
{
    switch (severity) {
    case PaperCheck::SubmissionIssue::Severity::info: return Symbol::infoCircle;
    case PaperCheck::SubmissionIssue::Severity::warning: return Symbol::questionmarkCircle;
    case PaperCheck::SubmissionIssue::Severity::problem: return Symbol::exclamationmarkCircle;
    }
    return Symbol::infoCircle;
}

} // namespace

IssueRow::IssueRow(const PaperCheck::SubmissionIssue &issue, std::function<void(int)> onSelectParagraph,
                   QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("issueRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *glyph =
        new detail::GlyphColumn(glyphOf(issue.severity), 11, PaperCheckRowText::severityColor(issue.severity), 2, this);
    // The glyph is only painted, so the severity is also given in words for assistive technology.
    glyph->setAccessibleName(PaperCheckRowText::severityName(issue.severity));
    row->addWidget(glyph, 0, Qt::AlignTop);
    // Shown verbatim, so asterisks or backticks in the message stay visible. Its stretch of 1
    // gives it the width that glyph and chip leave.
    auto *message =
        new FormattedText(issue.message, detail::panelFont(12), Palette::ink(), FormattedText::Markup::none, this);
    message->setObjectName(QStringLiteral("issueMessage"));
    row->addWidget(message, 1, Qt::AlignTop);
    // An issue without a paragraph gets no chip, and the message takes that space.
    if (issue.paragraph)
        row->addWidget(new ParagraphChips({*issue.paragraph}, onSelectParagraph, this), 0, Qt::AlignTop);
}

} // namespace scrivet
