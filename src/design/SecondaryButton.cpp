/*
 * Paints a rounded button with a fill, a border and a centred label. Fill, border and opacity are
 * worked out from the control state at each paint, so a repaint is enough to show a new state.
 */
#include "design/SecondaryButton.h"

#include "design/FocusRing.h"
#include "design/core/TextStyles.h"

#include <QPainter>
#include <QPainterPath>

namespace scrivet {

SecondaryButton::SecondaryButton(const QString &text, QWidget *parent)
    : PaintedButton(text, ControlLook::secondaryPadding, parent)
{
    setFont(TextStyles::secondaryButton().font());
}

QColor SecondaryButton::currentFill() const
{
    return ControlLook::secondaryFill(controlState());
}

Stroke SecondaryButton::currentBorder() const
{
    return ControlLook::secondaryBorder(controlState());
}

void SecondaryButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(ControlLook::buttonOpacity(controlState()));
    const Stroke border = currentBorder();
    // The border is centred on the path, so half its width would be clipped at the widget's edge
    // without this; a width of 1 insets by 0.5.
    const double inset = border.width / 2;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), ControlLook::cornerRadius,
                         ControlLook::cornerRadius);
    painter.fillPath(shape, currentFill());
    // Stroked after the fill, which would otherwise cover the border's inner half.
    painter.strokePath(shape, QPen(border.color, border.width));
    painter.setPen(ControlLook::secondaryText());
    painter.setFont(font());
    painter.drawText(labelRect(), Qt::AlignCenter, text());
    paintFocusRing(painter, *this, QRectF(rect()), ControlLook::cornerRadius);
}

} // namespace scrivet
