/*
 * Sizes and paints a chip from a single stored look. Every change goes through setLook, which
 * copies the text, help and font into the base button and then asks for a new layout and a
 * repaint. sizeHint and paintEvent both read that look and font, so their sums for symbol, gap and
 * padding must stay in step.
 */
#include "design/FeedbackChip.h"

#include "design/FocusRing.h"
#include "design/SymbolPainter.h"
#include "design/core/TextStyles.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace scrivet {

FeedbackChip::FeedbackChip(ChipLook look, QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setLook(std::move(look));
}

void FeedbackChip::setLook(ChipLook look)
{
    m_look = std::move(look);
    setText(m_look.text);
    setAccessibleName(m_look.text);
    setToolTip(m_look.help);
    setAccessibleDescription(m_look.help);
    setFont(TextStyles::chip(m_look.weight).font());
    updateGeometry();
    update();
}

QSize FeedbackChip::sizeHint() const
{
    const QFontMetricsF metrics(font());
    double width = metrics.horizontalAdvance(m_look.text);
    if (m_look.symbol != Symbol::none)
        width += ChipLook::symbolSize + ChipLook::iconGap;
    const QMarginsF pad = ChipLook::padding;
    // toSize rounds to nearest and may round down: a width of 50.4 becomes 50, and the extra pixel
    // makes it 51, so the text still fits.
    return QSizeF(width + pad.left() + pad.right(), metrics.height() + pad.top() + pad.bottom()).toSize() + QSize(1, 0);
}

void FeedbackChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double inset = ChipLook::borderWidth / 2;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), ChipLook::radius, ChipLook::radius);
    painter.setClipPath(shape);
    if (m_look.fill)
        painter.fillPath(shape, *m_look.fill);
    painter.strokePath(shape, QPen(m_look.border, ChipLook::borderWidth));

    const QRectF content = QRectF(rect()).marginsRemoved(ChipLook::padding);
    double x = content.left();
    if (m_look.symbol != Symbol::none) {
        // The symbol's box is one unit larger than its slot and starts half a unit early, so it
        // stays centred there while x advances by the slot size sizeHint counted.
        const double size = ChipLook::symbolSize + 1;
        paintSymbol(painter, m_look.symbol, QRectF(x - 0.5, content.center().y() - size / 2, size, size),
                    m_look.textColor);
        x += ChipLook::symbolSize + ChipLook::iconGap;
    }
    painter.setFont(font());
    painter.setPen(m_look.textColor);
    painter.drawText(QRectF(x, content.top(), content.right() - x + 1, content.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_look.text);
    paintFocusRing(painter, *this, QRectF(rect()), ChipLook::radius);
}

} // namespace scrivet
