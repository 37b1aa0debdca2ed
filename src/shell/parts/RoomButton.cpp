/*
 * Sizes and paints a flat button from one stored look. The size hint adds up title, symbol, gap
 * and padding, and painting lays the same pieces out from the left, so a change to one has to be
 * matched in the other. Both measure with the widget's font, which is set again whenever the look
 * is replaced.
 */
#include "shell/parts/RoomButton.h"

#include "design/FocusRing.h"
#include "design/SymbolPainter.h"

#include <QPainter>
#include <QPainterPath>

namespace scrivet {

RoomButton::RoomButton(const QString &text, Look look, QWidget *parent)
    : QAbstractButton(parent)
    , m_look(std::move(look))
{
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    // Reads m_look, since the parameter has already been moved from.
    setFont(m_look.style.font());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void RoomButton::setLook(Look look)
{
    m_look = std::move(look);
    setFont(m_look.style.font());
    // A new look can change the size hint as well as the colours, so the layout has to ask for it
    // again.
    updateGeometry();
    update();
}

QSize RoomButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    double width = text().isEmpty() ? 0 : metrics.horizontalAdvance(text()) + m_look.style.tracking * text().size();
    if (m_look.symbol != Symbol::none)
        width += m_look.symbolSize + (text().isEmpty() ? 0 : m_look.spacing);
    const double height = std::max(metrics.height(), m_look.symbolSize);
    // toSize rounds to the nearest pixel, so the extra one keeps a rounded-down width from cutting
    // the title: 80.4 becomes 80, then 81.
    return QSizeF(width + m_look.padding.left() + m_look.padding.right(),
                  height + m_look.padding.top() + m_look.padding.bottom())
        .toSize()
        .grownBy({0, 0, 1, 0});
}

void RoomButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline straddles the edge of the shape, so this inset keeps strokes up to 1 wide inside
    // the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = m_look.radius < 0 ? box.height() / 2 : m_look.radius;
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);

    const bool enabled = isEnabled();
    QColor fill = isDown() && m_look.pressedFill.alpha() > 0 ? m_look.pressedFill : m_look.fill;
    QColor text = m_look.text;
    // Fading multiplies the alpha already there: a fill at 0.5 drops to 0.2, and a transparent one
    // stays unpainted.
    if (!enabled) {
        if (m_look.disabledFill)
            fill = *m_look.disabledFill;
        else
            fill.setAlphaF(fill.alphaF() * 0.4);
        if (m_look.disabledText)
            text = *m_look.disabledText;
        else
            text.setAlphaF(text.alphaF() * 0.4);
    }
    if (fill.alpha() > 0)
        painter.fillPath(shape, fill);
    if (m_look.stroke.alpha() > 0) {
        painter.setPen(QPen(m_look.stroke, m_look.strokeWidth));
        painter.drawPath(shape);
    }
    paintFocusRing(painter, *this, box, radius);

    const QRectF content = QRectF(rect()).marginsRemoved(m_look.padding);
    const QFontMetricsF metrics(font());
    const double textWidth = this->text().isEmpty() ? 0 : metrics.horizontalAdvance(this->text());
    double x = content.left();
    const auto drawSymbol = [&] {
        const QRectF symbolBox(x, content.center().y() - m_look.symbolSize / 2, m_look.symbolSize, m_look.symbolSize);
        paintSymbol(painter, m_look.symbol, symbolBox, text);
        x += m_look.symbolSize + m_look.spacing;
    };
    if (m_look.symbol != Symbol::none && !m_look.symbolTrailing)
        drawSymbol();
    if (!this->text().isEmpty()) {
        painter.setFont(font());
        painter.setPen(text);
        painter.drawText(QRectF(x, content.top(), textWidth + 2, content.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         this->text());
        x += textWidth + m_look.spacing;
    }
    // x is now past the title and its gap, or still at the left padding when there is no title.
    if (m_look.symbol != Symbol::none && m_look.symbolTrailing)
        drawSymbol();
}

} // namespace scrivet
