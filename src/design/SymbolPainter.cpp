/*
 * Draws each symbol as vector paths on one 24-unit grid and lets the painter's transform fit the
 * grid to the requested box. The helpers build bare paths; paintSymbol chooses for each symbol
 * whether a path is stroked, filled or cut out of a filled shape. It sets a stroking pen and an
 * empty brush first, and each case changes them only as it needs, since the closing restore undoes
 * everything. symbolIcon runs the same painting into pixmaps. All coordinates have y growing
 * downwards, while arc angles run anticlockwise from three o'clock, so a negative sweep goes
 * clockwise.
 */
#include "design/SymbolPainter.h"

#include "design/LineDrawing.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmap>

#include <cmath>

namespace scrivet {

namespace {

// Paths are drawn on the 24 × 24 grid and scaled.
constexpr double unit = lineDrawingGridUnits;

QPainterPath checkPath()
{
    return polylinePath({{6, 12.5}, {10.2, 16.8}, {18, 7.5}});
}

QPainterPath bubbles()
{
    QPainterPath path;
    // Front bubble, left, with a tail.
    path.addRoundedRect(QRectF(2, 4, 13, 10), 3.5, 3.5);
    addPolyline(path, {{5, 14}, {4, 18}, {9, 14}});
    // Back bubble, right.
    path.moveTo(17.5, 8);
    // The outline runs clockwise from the top and stays open on the left, where the front bubble,
    // whose right edge is at x = 15, stands before it.
    path.lineTo(19, 8);
    path.arcTo(QRectF(16, 8, 6, 6), 90, -90);
    path.lineTo(22, 15);
    path.arcTo(QRectF(16, 12, 6, 6), 0, -90);
    path.lineTo(20, 18);
    path.lineTo(20.5, 21.5);
    path.lineTo(16.5, 18);
    path.lineTo(12, 18);
    path.arcTo(QRectF(9, 15, 4, 3), 270, -45);
    return path;
}

QPainterPath pinHead()
{
    return polylinePath({{8, 2.5}, {16, 2.5}, {15, 4.5}, {15, 9.5}, {18.5, 14}, {5.5, 14}, {9, 9.5}, {9, 4.5}}, true);
}

QPainterPath document()
{
    QPainterPath path = polylinePath({{5, 3}, {14, 3}, {19, 8}, {19, 21}, {5, 21}}, true);
    addPolyline(path, {{14, 3}, {14, 8}, {19, 8}});
    for (const double y : {12.0, 15.0, 18.0})
        addPolyline(path, {{8, y}, {16, y}});
    return path;
}

QPainterPath clockArrow()
{
    QPainterPath path;
    const QRectF ring(3.5, 3.5, 17, 17);
    // Sweeps clockwise from 160 degrees to 160 - 300 = -140, that is 220 degrees, which leaves a
    // 60-degree gap on the left. The arrowhead sits at the start of the arc and points down into
    // that gap.
    path.arcMoveTo(ring, 160);
    path.arcTo(ring, 160, -300);
    // Hands.
    addPolyline(path, {{12, 7.5}, {12, 12}, {15, 14}});
    return path;
}

QPainterPath clockArrowHead()
{
    // Kept apart from the ring because it is filled, while the ring and hands are stroked.
    return polylinePath({{1, 8}, {4.2, 13.2}, {8.2, 8.8}}, true);
}

QPainterPath trashBody()
{
    return polylinePath({{6, 7}, {7.2, 21}, {16.8, 21}, {18, 7}}, true);
}

QPainterPath trashLid()
{
    QPainterPath path = polylinePath({{3.5, 6.5}, {20.5, 6.5}});
    addPolyline(path, {{9.5, 6.5}, {10, 3.5}, {14, 3.5}, {14.5, 6.5}});
    return path;
}

QPainterPath chevron()
{
    return polylinePath({{9, 4.5}, {16.5, 12}, {9, 19.5}});
}

QPainterPath arrow()
{
    QPainterPath path = polylinePath({{4, 12}, {20, 12}});
    addPolyline(path, {{13.5, 5.5}, {20, 12}, {13.5, 18.5}});
    return path;
}

// Degrees a right-pointing chevron or arrow turns to point the other ways.
double turnOf(Symbol symbol)
{
    // Positive turns are clockwise on screen because y grows downwards, so 90 points down and 270
    // points up. The right-pointing symbols need no turn and take the default.
    switch (symbol) {
    case Symbol::chevronDown:
    case Symbol::arrowDown: return 90;
    case Symbol::chevronLeft:
    case Symbol::arrowLeft: return 180;
    case Symbol::chevronUp:
    case Symbol::arrowUp: return 270;
    default: return 0;
    }
}

QPainterPath cross(double from, double to)
{
    QPainterPath path = polylinePath({{from, from}, {to, to}});
    addPolyline(path, {{to, from}, {from, to}});
    return path;
}

QPainterPath plusPath(double from, double to)
{
    QPainterPath path = polylinePath({{12, from}, {12, to}});
    addPolyline(path, {{from, 12}, {to, 12}});
    return path;
}

// The check drawn inside a ring, a square or a seal.
QPainterPath innerCheck()
{
    return polylinePath({{7.6, 12.4}, {10.7, 15.5}, {16.4, 8.9}});
}

QPainterPath exclamationStroke(double top, double bottom)
{
    return polylinePath({{12, top}, {12, bottom}});
}

QPainterPath dot(QPointF centre, double radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QPainterPath triangle()
{
    return polylinePath({{12, 3}, {21.5, 20}, {2.5, 20}}, true);
}

// A seal: a disc with twelve soft points.
QPainterPath seal()
{
    QPainterPath path;
    // Twenty-four corners make twelve points: even ones lie at radius 10.8, odd ones at 9.2.
    // Subtracting a quarter turn puts the first corner at the top, at (12, 1.2).
    constexpr int points = 24;
    for (int i = 0; i < points; ++i) {
        const double angle = i * 2 * M_PI / points - M_PI / 2;
        const double radius = i % 2 ? 9.2 : 10.8;
        const QPointF at(12 + radius * std::cos(angle), 12 + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(at);
        else
            path.lineTo(at);
    }
    path.closeSubpath();
    return path;
}

// A four-pointed star with curved sides.
QPainterPath star(QPointF c, double r)
{
    QPainterPath path;
    // The control points lie close to the centre, which pulls each side inwards. With r = 8 around
    // (10, 14), k is 1.44, so the first side runs from (10, 6) to (18, 14) bending towards (11.44,
    // 12.56).
    const double k = r * 0.18;
    path.moveTo(c.x(), c.y() - r);
    path.quadTo(c.x() + k, c.y() - k, c.x() + r, c.y());
    path.quadTo(c.x() + k, c.y() + k, c.x(), c.y() + r);
    path.quadTo(c.x() - k, c.y() + k, c.x() - r, c.y());
    path.quadTo(c.x() - k, c.y() - k, c.x(), c.y() - r);
    path.closeSubpath();
    return path;
}

QPainterPath pencilPath()
{
    QPainterPath path;
    path.moveTo(4.5, 19.5);
    path.lineTo(5.5, 15);
    path.lineTo(15.5, 5);
    // The rounded end is half a circle of radius 2.5 around (18, 6), taken clockwise from the
    // upper left to the lower right. arcTo adds the short line from the current point to where the
    // arc begins.
    path.arcTo(QRectF(15.5, 3.5, 5, 5), 135, -180);
    path.lineTo(9, 18.5);
    path.closeSubpath();
    addPolyline(path, {{13.5, 7}, {17, 10.5}});
    addPolyline(path, {{5.5, 15}, {9, 18.5}});
    return path;
}

// A tray seen from the front: its bottom and sides, and for the inbox its
// slanted back and the dip of its floor.
QPainterPath trayPath(bool inbox)
{
    QPainterPath path;
    path.moveTo(3, 13);
    path.lineTo(3, 18);
    // Each bottom corner is a quarter circle of radius 2: this one goes from (3, 18) to (5, 20),
    // the other from (19, 20) to (21, 18).
    path.arcTo(QRectF(3, 16, 4, 4), 180, 90);
    path.lineTo(19, 20);
    path.arcTo(QRectF(17, 16, 4, 4), 270, 90);
    path.lineTo(21, 13);
    // Without the inbox parts the top stays open, which leaves room for the arrow that
    // trayAndArrowUp draws through it.
    if (!inbox)
        return path;
    addPolyline(path, {{3, 13}, {8, 13}, {9.5, 15.5}, {14.5, 15.5}, {16, 13}, {21, 13}});
    addPolyline(path, {{3, 13}, {5.8, 5.5}, {18.2, 5.5}, {21, 13}});
    return path;
}

// `shape` filled with `marks` cut out of it, the cut as wide as `width`.
void paintKnockedOut(QPainter &painter, const QPainterPath &shape, const QPainterPath &marks, double width,
                     const QColor &color)
{
    // Subtracting a path alone would remove only its area, and an open line has none worth seeing.
    // The stroker first turns the marks into an outline of the given width in grid units. The cut
    // is a real hole, so whatever lies behind the symbol shows through it.
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(shape.subtracted(stroker.createStroke(marks)));
    painter.restore();
}

void fillDots(QPainter &painter, const QList<QPointF> &centres, double radius, const QColor &color)
{
    // The pen and brush are put back afterwards because callers may go on stroking: infoCircle
    // draws its dot first and its stem after.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (const QPointF &centre : centres)
        painter.drawEllipse(centre, radius, radius);
    painter.restore();
}

const QRectF ringBox(2.5, 2.5, 19, 19);

} // namespace

void paintSymbol(QPainter &painter, Symbol symbol, const QRectF &box, const QColor &color)
{
    if (symbol == Symbol::none)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The true combines the grid with the transform already on the painter, so a caller's own
    // offset or scaling still counts. From here on every coordinate and pen width is in grid
    // units.
    painter.setTransform(lineDrawingGrid(box), true);
    // Thin strokes stay at least about one pixel wide at small sizes.
    const double line = std::max(1.9, 1.1 * unit / box.width());
    painter.setBrush(Qt::NoBrush);
    // With a 16-wide box the minimum term is 1.1 * 24 / 16 = 1.65, so 1.9 holds; with a 10-wide
    // box it is 2.64 and wins, which comes to 1.1 units of the box.
    painter.setPen(strokePen(color, line));

    // There is no default, so a symbol without a case paints nothing and still reaches the restore
    // below.
    switch (symbol) {
    case Symbol::none: break;
    case Symbol::checkmark:
        // The bare check has no ring around it and is drawn heavier than the common line. The
        // floor takes over in boxes narrower than 1.4 * 24 / 3.2 = 10.5.
        painter.setPen(strokePen(color, std::max(3.2, 1.4 * unit / box.width())));
        painter.drawPath(checkPath());
        break;
    case Symbol::circle: painter.drawEllipse(QRectF(2.5, 2.5, 19, 19)); break;
    case Symbol::checkmarkCircleFill: {
        QPainterPath disc;
        disc.addEllipse(QRectF(1.5, 1.5, 21, 21));
        paintKnockedOut(painter, disc, checkPath(), 2.8, color);
        break;
    }
    case Symbol::bubbleLeftAndBubbleRight: painter.drawPath(bubbles()); break;
    case Symbol::pin:
    case Symbol::pinFill:
        // The brush fills only the head; the needle is a line, which takes the pen alone.
        if (symbol == Symbol::pinFill)
            painter.setBrush(color);
        painter.drawPath(pinHead());
        painter.drawLine(QPointF(12, 14), QPointF(12, 21.5));
        break;
    case Symbol::docText: painter.drawPath(document()); break;
    case Symbol::clockArrowCirclepath:
        painter.drawPath(clockArrow());
        // Filled without a pen, so that no stroke widens the small triangle.
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(clockArrowHead());
        break;
    case Symbol::trash:
    case Symbol::trashFill:
        if (symbol == Symbol::trashFill) {
            painter.setBrush(color);
            painter.drawPath(trashBody());
        } else {
            painter.drawPath(trashBody());
            painter.drawLine(QPointF(10.3, 10), QPointF(10.6, 18));
            painter.drawLine(QPointF(13.7, 10), QPointF(13.4, 18));
        }
        // The lid's handle is an open path, and a brush left over from the filled body would fill
        // it in.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(trashLid());
        break;
    case Symbol::chevronRight:
    case Symbol::chevronLeft:
    case Symbol::chevronDown:
    case Symbol::chevronUp:
    case Symbol::arrowRight:
    case Symbol::arrowLeft:
    case Symbol::arrowDown:
    case Symbol::arrowUp: {
        const bool isChevron = symbol == Symbol::chevronRight || symbol == Symbol::chevronLeft ||
            symbol == Symbol::chevronDown || symbol == Symbol::chevronUp;
        // Turns about the grid's centre instead of its origin. For a down chevron the tip at
        // (16.5, 12) moves to (12, 16.5).
        painter.translate(12, 12);
        painter.rotate(turnOf(symbol));
        painter.translate(-12, -12);
        if (isChevron)
            painter.setPen(strokePen(color, line * 1.25));
        painter.drawPath(isChevron ? chevron() : arrow());
        break;
    }
    case Symbol::arrowClockwise: {
        const QRectF ring(4, 4, 16, 16);
        QPainterPath path;
        path.arcMoveTo(ring, 90);
        // Sweeps anticlockwise from the top, 90 degrees, to 380, that is 20 degrees, leaving the
        // upper right open. The filled head at the top points right into the gap, so the arrow
        // reads as clockwise.
        path.arcTo(ring, 90, 290);
        painter.drawPath(path);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(polylinePath({{15.5, 4}, {10.5, 0.8}, {10.5, 7.2}}, true));
        break;
    }
    case Symbol::arrowUturnBackward: {
        QPainterPath path;
        path.moveTo(4, 9);
        path.lineTo(14.5, 9);
        // Half a circle, clockwise from (14.5, 9) round the right side to (14.5, 19), joins the
        // upper line to the lower one.
        path.arcTo(QRectF(9.5, 9, 10, 10), 90, -180);
        path.lineTo(8, 19);
        addPolyline(path, {{8.5, 4.5}, {4, 9}, {8.5, 13.5}});
        painter.drawPath(path);
        break;
    }
    case Symbol::xmark: painter.drawPath(cross(6, 18)); break;
    case Symbol::plus: painter.drawPath(plusPath(4.5, 19.5)); break;
    case Symbol::ellipsis: fillDots(painter, {{5, 12}, {12, 12}, {19, 12}}, 1.9, color); break;
    case Symbol::magnifyingGlass:
        painter.drawEllipse(QPointF(10, 10), 6.5, 6.5);
        // The handle is thicker than the lens. It starts at 15, just outside the lens, whose edge
        // on the diagonal is at 10 + 6.5 * 0.707, about 14.6.
        painter.setPen(strokePen(color, line * 1.3));
        painter.drawLine(QPointF(15, 15), QPointF(20.5, 20.5));
        break;
    case Symbol::checkmarkCircle:
        painter.drawEllipse(ringBox);
        painter.drawPath(innerCheck());
        break;
    case Symbol::checkmarkSquareFill: {
        // This path hides the box parameter inside the case; its numbers are grid units like the
        // others.
        QPainterPath box;
        box.addRoundedRect(QRectF(2.5, 2.5, 19, 19), 4.5, 4.5);
        paintKnockedOut(painter, box, innerCheck(), 2.6, color);
        break;
    }
    case Symbol::checkmarkSealFill: paintKnockedOut(painter, seal(), innerCheck(), 2.6, color); break;
    case Symbol::xmarkCircleFill: {
        QPainterPath disc;
        disc.addEllipse(QRectF(1.5, 1.5, 21, 21));
        paintKnockedOut(painter, disc, cross(8.5, 15.5), 2.4, color);
        break;
    }
    case Symbol::plusCircle:
        painter.drawEllipse(ringBox);
        painter.drawPath(plusPath(7.5, 16.5));
        break;
    case Symbol::ellipsisCircle:
        painter.drawEllipse(ringBox);
        fillDots(painter, {{7.6, 12}, {12, 12}, {16.4, 12}}, 1.45, color);
        break;
    case Symbol::circleFill:
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // Drawn without a pen, so it is larger than ringBox by about half a stroke and ends where
        // the outlined circle's ink ends.
        painter.drawEllipse(QRectF(1.5, 1.5, 21, 21));
        break;
    case Symbol::circleLeftHalfFilled: {
        painter.drawEllipse(ringBox);
        QPainterPath half;
        half.moveTo(12, 2.5);
        // Goes anticlockwise from the top through the left to the bottom; closing the path adds
        // the straight edge down the middle.
        half.arcTo(ringBox, 90, 180);
        half.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(half);
        break;
    }
    case Symbol::circleDashed: {
        // Ten short arcs with equal gaps between them.
        QPen pen = strokePen(color, line);
        // Flat ends keep each dash to its own angle; round or square ones would reach into the
        // gaps.
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        // drawArc counts in sixteenths of a degree. Each 36-degree step holds a 20-degree dash and
        // a 16-degree gap: the first dash covers 9 to 29 degrees, the next 45 to 65.
        for (int i = 0; i < 10; ++i)
            painter.drawArc(ringBox, (i * 36 + 9) * 16, 20 * 16);
        break;
    }
    case Symbol::square: painter.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 4, 4); break;
    case Symbol::squareFill:
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(2.5, 2.5, 19, 19), 4.5, 4.5);
        break;
    case Symbol::exclamationmarkCircle:
        painter.drawEllipse(ringBox);
        painter.drawPath(exclamationStroke(7, 12.8));
        fillDots(painter, {{12, 16.6}}, 1.35, color);
        break;
    case Symbol::exclamationmarkTriangle:
        painter.drawPath(triangle());
        painter.drawPath(exclamationStroke(9.5, 13.8));
        fillDots(painter, {{12, 17}}, 1.3, color);
        break;
    case Symbol::exclamationmarkTriangleFill: {
        // Uniting the triangle with its own stroke grows it by half the line width and rounds its
        // corners, so the filled form matches the outlined one in size.
        QPainterPathStroker rounding;
        rounding.setWidth(line);
        rounding.setJoinStyle(Qt::RoundJoin);
        const QPainterPath shape = triangle().united(rounding.createStroke(triangle()));
        // The dot needs almost no radius of its own, because the 2.4-wide cut adds 1.2 around it
        // and makes a hole of radius 1.5.
        paintKnockedOut(painter, shape, exclamationStroke(9.5, 13.8).united(dot({12, 17}, 0.3)), 2.4, color);
        break;
    }
    case Symbol::infoCircle:
        painter.drawEllipse(ringBox);
        fillDots(painter, {{12, 7.6}}, 1.35, color);
        painter.drawPath(exclamationStroke(11, 16.6));
        break;
    case Symbol::questionmarkCircle: {
        painter.drawEllipse(ringBox);
        QPainterPath hook;
        const QRectF arc(9.2, 6.4, 5.6, 5.4);
        hook.arcMoveTo(arc, 160);
        // Runs clockwise over the top from 160 to -70 degrees, and the line then leads from the
        // bowl down to the stem's end above the dot.
        hook.arcTo(arc, 160, -230);
        hook.lineTo(12, 13.6);
        painter.drawPath(hook);
        fillDots(painter, {{12, 17}}, 1.3, color);
        break;
    }
    case Symbol::checklist:
        for (const double y : {5.5, 12.0, 18.5}) {
            painter.drawPath(polylinePath({{2.5, y}, {4.5, y + 2}, {8, y - 2}}));
            painter.drawLine(QPointF(11.5, y), QPointF(21, y));
        }
        break;
    case Symbol::sparkles:
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(star(QPointF(10, 14), 8));
        painter.drawPath(star(QPointF(18.5, 5.5), 3.8));
        painter.drawPath(star(QPointF(19.5, 17.5), 2.4));
        break;
    case Symbol::pencil: painter.drawPath(pencilPath()); break;
    case Symbol::tray: painter.drawPath(trayPath(true)); break;
    case Symbol::trayAndArrowUp: {
        painter.drawPath(trayPath(false));
        QPainterPath up = polylinePath({{12, 15.5}, {12, 3}});
        addPolyline(up, {{7.5, 7.5}, {12, 3}, {16.5, 7.5}});
        painter.drawPath(up);
        break;
    }
    case Symbol::arrowUpForwardSquare: {
        // A rounded square with an arrow leaving it up and forward.
        painter.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 4, 4);
        QPainterPath out = polylinePath({{8.5, 15.5}, {15.5, 8.5}});
        addPolyline(out, {{10, 8.5}, {15.5, 8.5}, {15.5, 14}});
        painter.drawPath(out);
        break;
    }
    }
    painter.restore();
}

QIcon symbolIcon(Symbol symbol, const QColor &color, int size)
{
    QIcon icon;
    // Two pixmaps let the icon serve normal and double-density screens. For size 16 they are 16
    // and 32 pixels wide, yet the device pixel ratio makes both 16 units wide to the painter, so
    // the same box fits each.
    for (const int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        pixmap.setDevicePixelRatio(scale);
        // A new pixmap's content is undefined, and the symbol covers only part of it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintSymbol(painter, symbol, QRectF(0, 0, size, size), color);
        // Painting has to end before the icon takes the pixmap.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace scrivet
