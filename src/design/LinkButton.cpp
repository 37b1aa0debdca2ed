/*
 * Paints a button as a line of text whose colour, underline and opacity are worked out afresh from
 * controlState() and the role at each paint. Only the cursor is kept up to date by events.
 */
#include "design/LinkButton.h"

#include "design/FocusRing.h"
#include "design/core/TextStyles.h"

#include <QEvent>
#include <QPainter>

namespace scrivet {

LinkButton::LinkButton(const QString &text, ButtonRole role, QWidget *parent)
    : PaintedButton(text, QMarginsF(), parent)
    , m_role(role)
{
    setFont(TextStyles::linkButton().font());
    updateCursor();
}

void LinkButton::setRole(ButtonRole role)
{
    m_role = role;
    // The role affects only the colour, so a repaint is enough and the size stands.
    update();
}

QColor LinkButton::currentTextColor() const
{
    return ControlLook::linkText(controlState(), m_role);
}

bool LinkButton::isUnderlined() const
{
    return ControlLook::linkUnderlined(controlState());
}

double LinkButton::currentOpacity() const
{
    return ControlLook::linkOpacity(controlState());
}

void LinkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(currentOpacity());
    QFont label = font();
    // The underline goes on a copy: changing the widget's own font while painting would trigger a
    // font change and another repaint.
    label.setUnderline(isUnderlined());
    painter.setFont(label);
    painter.setPen(currentTextColor());
    painter.drawText(labelRect(), Qt::AlignLeft | Qt::AlignVCenter, text());
    paintFocusRing(painter, *this, QRectF(rect()), ControlLook::smallCornerRadius);
}

void LinkButton::changeEvent(QEvent *event)
{
    // This event also arrives when a parent is enabled or disabled.
    if (event->type() == QEvent::EnabledChange)
        updateCursor();
    PaintedButton::changeEvent(event);
}

void LinkButton::updateCursor()
{
    if (isEnabled())
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

} // namespace scrivet
