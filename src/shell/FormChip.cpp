/*
 * Paints a clickable label followed by a chevron, in a box whose size is worked out once from the
 * label. sizeHint and paintEvent share chipFont and the same paddings, which must stay in step for
 * the chevron to land inside the box. Hover is tracked by the enter and leave events, both of
 * which ask for a repaint; press and focus come from the base class.
 */
#include "shell/FormChip.h"

#include "design/FocusRing.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"

#include <QPainter>
#include <QPainterPath>

namespace scrivet {

namespace {

QFont chipFont()
{
    return TextStyles::sans(14).font();
}

constexpr double chevronWidth = 5;

} // namespace

FormChip::FormChip(const QString &label, QWidget *parent) : QAbstractButton(parent)
{
    setText(label);
    setAccessibleName(QStringLiteral("Form: ") + label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Needs the text set above, since sizeHint measures it. The size stays fixed, so a later
    // setText would not widen the chip.
    setFixedSize(sizeHint());
}

QSize FormChip::sizeHint() const
{
    const QFontMetricsF metrics(chipFont());
    // A label 60 wide gives 16 + 60 + 6 + 5 + 16 = 103.
    return QSize(qCeil(16 + metrics.horizontalAdvance(text()) + 6 + chevronWidth + 16),
                 qCeil(11 + metrics.height() + 11));
}

void FormChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the 0.5 pen width, so the outline is not cut at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    painter.setPen(QPen(withOpacity(Palette::ink(), m_hovered || hasFocus() ? 0.25 : 0.15), 0.5));
    painter.setBrush(withOpacity(Palette::surface(), m_hovered || isDown() ? 1.0 : 0.6));
    painter.drawRoundedRect(box, 4, 4);
    const QFont font = chipFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(withOpacity(Palette::ink(), 0.85));
    // As wide as the text itself, because the chevron is placed from its right edge.
    const QRectF textBox(16, 0, metrics.horizontalAdvance(text()), height());
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, text());
    // The chevron: a small semibold ">" in ink at 40 %.
    const double x = textBox.right() + 6;
    const double cy = height() / 2.0;
    QPainterPath chevron;
    chevron.moveTo(x + 1, cy - 3.5);
    chevron.lineTo(x + chevronWidth - 1, cy);
    chevron.lineTo(x + 1, cy + 3.5);
    painter.setPen(QPen(withOpacity(Palette::ink(), 0.4), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(chevron);
    paintFocusRing(painter, *this, QRectF(rect()), 4);
}

void FormChip::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void FormChip::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace scrivet
