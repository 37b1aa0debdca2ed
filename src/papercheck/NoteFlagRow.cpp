/*
 * Lays out one note flag as a row of note number, message with inline styling and paragraph chip,
 * all fixed at construction.
 */
#include "papercheck/NoteFlagRow.h"

#include "design/core/Palette.h"
#include "papercheck/FormattedText.h"
#include "papercheck/PanelWidgets_p.h"
#include "papercheck/ParagraphChips.h"
#include "papercheck/core/PaperCheckRowText.h"

#include <QHBoxLayout>

namespace scrivet {

NoteFlagRow::NoteFlagRow(const PaperCheck::NoteFlag &flag, std::function<void(int)> onSelectParagraph, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("noteFlagRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *number = detail::panelLabel(PaperCheckRowText::noteNumber(flag.note),
                                      detail::monospacedFont(11, QFont::Medium), Palette::inkSecondary(), false, this);
    // Numbers up to 30 wide take the same column, so the messages of successive rows start in
    // line; a wider number pushes its own message to the right.
    number->setMinimumWidth(30);
    row->addWidget(number, 0, Qt::AlignTop);
    auto *message = new FormattedText(flag.message, detail::panelFont(12), Palette::ink(),
                                      FormattedText::Markup::inlineEmphasis, this);
    message->setObjectName(QStringLiteral("noteFlagMessage"));
    row->addWidget(message, 1, Qt::AlignTop);
    // The paragraph is a plain field here, not an optional, so the chip is added without a test.
    row->addWidget(new ParagraphChips({flag.paragraph}, onSelectParagraph, this), 0, Qt::AlignTop);
}

} // namespace scrivet
