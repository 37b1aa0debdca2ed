/*
 * Draws a two-line focus ring just inside a control's shape, or nothing when showsFocusRing says
 * no. The inside variant only shrinks the shape and radius, then hands over to the same painting.
 */
#include "design/FocusRing.h"

#include "design/core/ControlLook.h"
#include "design/core/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace scrivet {

bool showsFocusRing(const QWidget &widget)
{
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void paintFocusRing(QPainter &painter, const QWidget &widget, const QRectF &shape, double radius)
{
    if (!showsFocusRing(widget))
        return;
    const Stroke ring = ControlLook::fieldBorder(true);
    const double half = ring.width / 2;
    painter.save();
    // The caller may still have a clip or opacity set for its own drawing; restore() brings both
    // back.
    painter.setClipping(false);
    painter.setOpacity(1);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    QPainterPath outer;
    outer.addRoundedRect(shape.adjusted(half, half, -half, -half), std::max(0.0, radius - half),
                         std::max(0.0, radius - half));
    painter.strokePath(outer, QPen(ring.color, ring.width));
    // With a ring 1.5 wide this is 2, so the one-unit line covers 1.5 to 2.5 and touches the ring
    // without overlapping it.
    const double in = ring.width + 0.5;
    QPainterPath inner;
    inner.addRoundedRect(shape.adjusted(in, in, -in, -in), std::max(0.0, radius - in), std::max(0.0, radius - in));
    painter.strokePath(inner, QPen(withOpacity(Palette::surface(), 0.9), 1));
    painter.restore();
}

void paintFocusRingInside(QPainter &painter, const QWidget &widget, const QRectF &shape, double radius, double outline)
{
    // An outline of 2 and a radius of 10 give an inset of 4 and a radius of 6.
    const double inset = outline > 0 ? outline + 2 : 0;
    paintFocusRing(painter, widget, shape.adjusted(inset, inset, -inset, -inset), std::max(0.0, radius - inset));
}

} // namespace scrivet
