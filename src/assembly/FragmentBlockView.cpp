/*
 * Builds the amber card that quotes a fragment: a caption row, with the source at its right end
 * when the block has one, over the quoted text. All the work happens in the constructor, which
 * puts the block's strings into child widgets and keeps no reference to the block. A later change
 * to the block therefore shows only once a new view is built.
 */
#include "assembly/FragmentBlockView.h"

#include "assembly/ScaffoldCard_p.h"
#include "assembly/ScaffoldText_p.h"
#include "design/SelectableText.h"
#include "design/StyledLabel.h"
#include "design/core/TextStyles.h"
#include "model/project/AssemblyBlock.h"
#include "shell/parts/RoomColors.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

FragmentBlockView::FragmentBlockView(const AssemblyBlock &block, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fragmentBlock"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new ScaffoldCard(RoomColors::amber(0.07), RoomColors::amber(0.6), 10, this);
    outer->addWidget(card);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    TextStyle label = TextStyles::sans(10, QFont::DemiBold);
    label.tracking = 1.2;
    row->addWidget(styledLabel(QStringLiteral("YOUR WORDS"), label, RoomColors::brown(), false, card));
    row->addStretch(1);
    const std::optional<QString> source = block.sourceLabel();
    // A missing and an empty source are treated alike: `m_source` stays null, so callers of
    // `source()` must expect that.
    if (source && !source->isEmpty()) {
        m_source = detail::scaffoldLabel(*source, TextStyles::sans(10), RoomColors::brown(0.7), false, false, card);
        m_source->setObjectName(QStringLiteral("fragmentSource"));
        row->addWidget(m_source);
    }
    card->column()->addLayout(row);
    // The two quotation marks count towards the length at which `scaffoldText()` changes widget.
    m_quote = detail::scaffoldText(QStringLiteral("\u201c%1\u201d").arg(block.content()),
                                   TextStyle{TextStyles::facultyGlyphic, 17, QFont::Normal, FontDesign::serif}.font(),
                                   RoomColors::ink(), 5, card);
    m_quote->setObjectName(QStringLiteral("fragmentQuote"));
    card->column()->addWidget(m_quote);
}

} // namespace scrivet
