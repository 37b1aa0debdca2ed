/*
 * Paints a rounded, filled button with its label centred. The fill and opacity are worked out from
 * the control state at each paint and nothing is cached here, so a repaint is enough to show a new
 * state.
 */
#include "design/PrimaryButton.h"

#include "design/FocusRing.h"
#include "design/core/TextStyles.h"

#include <QPainter>
#include <QPainterPath>

namespace scrivet {

PrimaryButton::PrimaryButton(const QString &text, QWidget *parent)
    : PaintedButton(text, ControlLook::primaryPadding, parent)
{
    setFont(TextStyles::primaryButton().font());
}

QColor PrimaryButton::currentFill() const
{
    return ControlLook::primaryFill(controlState());
}

void PrimaryButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before the fill and the label are drawn, so both fade by the same amount.
    painter.setOpacity(ControlLook::buttonOpacity(controlState()));
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), ControlLook::cornerRadius, ControlLook::cornerRadius);
    painter.fillPath(shape, currentFill());
    painter.setPen(ControlLook::primaryText());
    painter.setFont(font());
    painter.drawText(labelRect(), Qt::AlignCenter, text());
    paintFocusRing(painter, *this, QRectF(rect()), ControlLook::cornerRadius);
}

} // namespace scrivet
