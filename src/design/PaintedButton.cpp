/*
 * Gives derived buttons their hover tracking, size and label area, and leaves the painting to
 * them. Enter and leave events set the hover flag and ask for a repaint, and controlState gathers
 * that flag with the enabled and pressed states for the drawing code.
 */
#include "design/PaintedButton.h"

#include <QEvent>
#include <QFontMetricsF>

namespace scrivet {

PaintedButton::PaintedButton(const QString &text, const QMarginsF &padding, QWidget *parent)
    : QAbstractButton(parent)
    , m_padding(padding)
{
    setText(text);
    setAccessibleName(text);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

ControlState PaintedButton::controlState() const
{
    return {isEnabled(), m_hovering, isDown()};
}

QSize PaintedButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const QSizeF label(metrics.horizontalAdvance(text()), metrics.height());
    // A label 40.4 wide with 10 on each side makes 60.4, rounded to 60. The floor of 1 by 1 keeps
    // an empty, unpadded button from having no size.
    return QSizeF(label.width() + m_padding.left() + m_padding.right(),
                  label.height() + m_padding.top() + m_padding.bottom())
        .toSize()
        .expandedTo(QSize(1, 1));
}

QRectF PaintedButton::labelRect() const
{
    // Takes off the same padding that sizeHint adds, so the two must stay in step.
    return QRectF(rect()).marginsRemoved(m_padding);
}

void PaintedButton::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PaintedButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PaintedButton::changeEvent(QEvent *event)
{
    // A new font changes the size hint, so the layout has to ask again.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QAbstractButton::changeEvent(event);
}

} // namespace scrivet
