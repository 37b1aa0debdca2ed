/*
 * Builds the green card of a directive: an optional header row behind a painted dot, over the
 * instruction in italics. The constructor reads the block once and hands its strings to child
 * widgets, so nothing here follows later changes to the block.
 */
#include "assembly/PromptBlockView.h"

#include "assembly/ScaffoldCard_p.h"
#include "assembly/ScaffoldText_p.h"
#include "design/SelectableText.h"
#include "design/StyledLabel.h"
#include "design/core/TextStyles.h"
#include "model/project/AssemblyBlock.h"
#include "shell/parts/RoomColors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

namespace {

class Dot final : public QWidget {
public:
    // The fixed square size keeps the row from stretching the dot, so the ellipse drawn into
    // `rect()` stays a circle.
    explicit Dot(QWidget *parent) : QWidget(parent) { setFixedSize(6, 6); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(RoomColors::deepGreen());
        painter.drawEllipse(QRectF(rect()));
    }
};

} // namespace

PromptBlockView::PromptBlockView(const AssemblyBlock &block, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("promptBlock"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new ScaffoldCard(RoomColors::deepGreen(0.06), RoomColors::deepGreen(0.5), 8, this);
    outer->addWidget(card);

    const std::optional<QString> header = block.headerLabel();
    // Without header text no row is added, so the card keeps no empty line, and `m_header` stays
    // null.
    if (header && !header->isEmpty()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(7);
        row->addWidget(new Dot(card), 0, Qt::AlignVCenter);
        TextStyle style = TextStyles::sans(10, QFont::DemiBold);
        style.tracking = 1.2;
        // The upper-cased text is the one measured for the choice of widget, and it can be longer
        // than the stored one: "ß" becomes "SS".
        m_header = detail::scaffoldLabel(header->toUpper(), style, RoomColors::deepGreen(), false, false, card);
        m_header->setObjectName(QStringLiteral("promptHeader"));
        row->addWidget(m_header, 1);
        card->column()->addLayout(row);
    }
    QFont italic = TextStyles::sans(14, QFont::Normal, FontDesign::serif).font();
    italic.setItalic(true);
    m_directive = detail::scaffoldText(block.content(), italic, RoomColors::ink(0.8), 4, card);
    m_directive->setObjectName(QStringLiteral("promptDirective"));
    card->column()->addWidget(m_directive);
}

} // namespace scrivet
