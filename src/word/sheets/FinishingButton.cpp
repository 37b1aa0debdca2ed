/*
 * Draws a button by hand in one of three looks, fixed at construction. The look decides the
 * padding given to the base class and the weight of the font. Painting then branches on it for
 * fill, border, text colour and focus mark, reading the hover, press and focus state afresh each
 * time.
 */
#include "word/sheets/FinishingButton_p.h"

#include "design/FocusRing.h"
#include "design/core/ControlLook.h"
#include "design/core/Palette.h"
#include "word/sheets/SheetParts_p.h"

#include <QPainter>
#include <QPainterPath>

namespace scrivet::detail {

namespace {

// The underlined look has no side padding, so its text sits flush with the edge of its row; the
// vertical padding is the same for all three looks.
QMarginsF paddingOf(FinishingButton::Look look)
{
    return look == FinishingButton::Look::underlined ? QMarginsF(0, 10, 0, 10) : QMarginsF(20, 10, 20, 10);
}

} // namespace

FinishingButton::FinishingButton(const QString &text, Look look, QWidget *parent)
    : PaintedButton(text, paddingOf(look), parent)
    , m_look(look)
{
    setFont(sans(14, look == Look::filled ? QFont::DemiBold : QFont::Normal).font());
    setCursor(Qt::PointingHandCursor);
}

void FinishingButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(ControlLook::buttonOpacity(controlState()));
    painter.setFont(font());
    // The inset of half a pixel puts a stroke of width 1 on pixel centres: a button 100 wide is
    // outlined from 0.5 to 99.5, and the line fills one pixel instead of blurring over two.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 4, 4);
    switch (m_look) {
    case Look::filled:
        painter.fillPath(shape, isDown() ? Palette::accent() : Palette::accentDeep());
        painter.setPen(Palette::surface());
        painter.drawText(labelRect(), Qt::AlignCenter, text());
        break;
    case Look::outlined:
        if (isHovering() || isDown())
            painter.fillPath(shape, Palette::panel());
        painter.strokePath(shape, QPen(withOpacity(Palette::inkMuted(), 0.6), 1));
        painter.setPen(Palette::ink());
        painter.drawText(labelRect(), Qt::AlignCenter, text());
        break;
    case Look::underlined: {
        const QColor &inkMuted = Palette::inkSecondary();
        painter.setPen(isHovering() ? Palette::ink() : inkMuted);
        QRectF bounds;
        painter.drawText(labelRect(), Qt::AlignCenter, text(), &bounds);
        // drawText has filled in the bounds of the text as laid out. Top plus ascent is the
        // baseline, and the rule runs 2.5 below it: top 10 and ascent 13 give 25.5.
        const double y = bounds.top() + QFontMetricsF(font()).ascent() + 2.5;
        painter.setPen(QPen(showsFocusRing(*this) ? Palette::accent() : Palette::hairline(), 1));
        painter.drawLine(QPointF(bounds.left(), y), QPointF(bounds.right(), y));
        break;
    }
    }
    // Full opacity is restored so that the ring keeps its strength whatever the control state did
    // to the rest. The underlined look shows focus through the colour of its rule instead.
    if (hasFocus() && m_look != Look::underlined) {
        painter.setOpacity(1);
        painter.strokePath(shape, QPen(withOpacity(Palette::accent(), 0.5), 2));
    }
}

} // namespace scrivet::detail
