/*
 * Builds the outlines of the four rail glyphs and strokes them with the motion values they are
 * given. Each shape is laid out in a fixed design space and mapped into the target rectangle
 * before it is drawn, so pen widths do not scale with the design. Parts of one drawing share a
 * space and a rectangle, which is what makes their ends meet. The glyph structs at the end combine
 * the shapes and apply trim, turn, lift or flicker; the order of drawing matters where one part
 * covers another.
 */
#include "shell/RailGlyphShapes_p.h"

#include "design/LineDrawing.h"

#include <QPainter>
#include <algorithm>

namespace scrivet::detail {

namespace {

constexpr double strokeWidth = 1.5;

// Maps a design space of the given size into the rectangle, scaled
// uniformly to fit and centred.
QTransform fitDesign(const QRectF &rect, double width, double height)
{
    // The tighter side decides the scale. The quill, 234.03 by 773.76, in a 32 pt square gets 32 /
    // 773.76, about 0.041, so it is about 9.7 wide with about 11.2 free on each side.
    const double scale = std::min(rect.width() / width, rect.height() / height);
    const double x = rect.x() + (rect.width() - width * scale) / 2;
    const double y = rect.y() + (rect.height() - height * scale) / 2;
    return QTransform(scale, 0, 0, scale, x, y);
}

// One mapping for the sheet, curl, roll, text lines and badge; they line up only if all are given
// the same rectangle.
QTransform scrollDesign(const QRectF &rect)
{
    return fitDesign(rect, 804, 849);
}

// The path drawn from its start to `fraction` of its length.
QPainterPath trimmed(const QPainterPath &path, double fraction)
{
    // Approximates the part with 48 straight pieces between points at equal shares of the length:
    // at a fraction of 0.5 the 24th point lies at 0.25. The samples are joined without lifting the
    // pen, so the path should be a single stroke. The ends are handled first, giving an empty path
    // or the exact original.
    QPainterPath part;
    if (fraction <= 0)
        return part;
    if (fraction >= 1)
        return path;
    constexpr int steps = 48;
    part.moveTo(path.pointAtPercent(0));
    for (int i = 1; i <= steps; ++i)
        part.lineTo(path.pointAtPercent(fraction * i / steps));
    return part;
}

QPainterPath roundedBook(const QRectF &rect, const QRectF &book)
{
    QPainterPath path;
    // The corner radius is in grid units and scales with the book.
    path.addRoundedRect(book, 0.3, 0.3);
    return lineDrawingGrid(rect).map(path);
}

} // namespace

QPainterPath FeatherBodyShape::path(const QRectF &rect) const
{
    QPainterPath path;
    // The quill: a dome across the full width, straight sides with a notch cut
    // into the left one near the top, and a point below.
    path.moveTo(0, 90);
    path.cubicTo(0, 35, 52, 0, 117.03, 0);
    path.cubicTo(182, 0, 234.03, 35, 234.03, 90);
    path.lineTo(234.03, 482.88);
    path.cubicTo(234.03, 556, 176, 610, 117.03, 638.04);
    path.cubicTo(58, 610, 0, 556, 0, 482.88);
    path.lineTo(0, 236);
    path.lineTo(48, 206);
    path.lineTo(0, 176);
    path.closeSubpath();
    // The slit on the centre line, past the point.
    path.moveTo(117.03, 205.83);
    path.lineTo(117.03, 719.83);
    // One barb from the right side to the slit.
    path.moveTo(225.03, 341.83);
    path.quadTo(150, 395, 117.03, 503.83);
    // The slit ends at 719.83 but the space is 773.76 high, so the quill sits a little above the
    // centre of the rectangle. Changing these sizes rescales the whole quill.
    return fitDesign(rect, 234.03, 773.76).map(path);
}

QPainterPath FeatherSquiggleShape::path(const QRectF &rect) const
{
    QPainterPath path;
    // Runs left to right, which is the direction in which trimmed() reveals it.
    path.moveTo(7, 21);
    path.quadTo(9, 20, 11, 21);
    path.quadTo(13, 22.5, 15, 21.5);
    return lineDrawingGrid(rect).map(path);
}

QPainterPath TallBookShape::path(const QRectF &rect) const
{
    // The tall and middle books both end at 19.5, one unit above the shelf line at 20.5.
    return roundedBook(rect, QRectF(4.5, 4.5, 3, 15));
}

QPainterPath MiddleBookShape::path(const QRectF &rect) const
{
    return roundedBook(rect, QRectF(9.5, 6.5, 3, 13));
}

QPainterPath TiltedBookShape::path(const QRectF &rect) const
{
    return lineDrawingGrid(rect).map(polylinePath({{15, 5}, {17.8, 5.6}, {15.6, 20}, {12.8, 19.4}}, true));
}

QPainterPath ShelfShape::path(const QRectF &rect) const
{
    return lineDrawingGrid(rect).map(polylinePath({{3, 20.5}, {20, 20.5}}));
}

QPainterPath ScrollBodyShape::path(const QRectF &rect) const
{
    // The sheet: its top edge from the curl, down the right side to the roll,
    // and the left side down to the bottom edge.
    QPainterPath path = polylinePath({{214, 150}, {612, 150}});
    // The right side starts only at 380 because the badge's disc, which reaches down to 396,
    // covers the corner above.
    addPolyline(path, {{612, 380}, {612, 668}});
    // Added last, since the curve below continues from its end at (150, 744).
    addPolyline(path, {{150, 236}, {150, 744}});
    path.cubicTo(150, 782, 176, 806, 214, 806);
    path.lineTo(634, 806);
    return scrollDesign(rect).map(path);
}

QPainterPath ScrollCurlShape::path(const QRectF &rect) const
{
    // The curl at the upper left, rolled towards the writer.
    QPainterPath path;
    // Starts where the sheet's top edge does, at (214, 150), so the two strokes join.
    path.moveTo(214, 150);
    path.cubicTo(166, 150, 132, 178, 132, 214);
    path.cubicTo(132, 244, 160, 262, 188, 254);
    path.cubicTo(210, 248, 222, 226, 214, 204);
    path.cubicTo(206, 186, 180, 184, 170, 200);
    return scrollDesign(rect).map(path);
}

QPainterPath ScrollBaseRightShape::path(const QRectF &rect) const
{
    // The roll at the lower right.
    QPainterPath path;
    // Leaves the sheet's right side at (612, 668) and comes back to its bottom edge at (634, 806);
    // move these points together with those in ScrollBodyShape.
    path.moveTo(612, 668);
    path.cubicTo(612, 632, 668, 628, 690, 662);
    path.cubicTo(712, 700, 700, 776, 664, 800);
    path.cubicTo(648, 810, 634, 806, 634, 806);
    // A second stroke from the same corner, for the inner turn of the roll.
    path.moveTo(612, 668);
    path.cubicTo(612, 712, 650, 724, 660, 700);
    return scrollDesign(rect).map(path);
}

QLineF ScrollTextLine::line(const QRectF &rect, double trim) const
{
    // A trim of 0.5 on a line from 230 to 440 ends at 335; values outside 0 to 1 are clamped.
    const double end = x1 + (x2 - x1) * std::clamp(trim, 0.0, 1.0);
    return scrollDesign(rect).map(QLineF(x1, y, end, y));
}

QPainterPath PlusCutoutPath::path(const QRectF &rect) const
{
    QPainterPath path;
    const double half = 32.5 / 2;
    path.addRect(QRectF(519, 196.5 - half, 195, 32.5));
    path.addRect(QRectF(616.5 - half, 99, 32.5, 195));
    // The two bars overlap in the middle. With the default odd-even rule that overlap would be a
    // hole; winding fill keeps it solid, and simplified() then merges the bars into one outline.
    path.setFillRule(Qt::WindingFill);
    return scrollDesign(rect).map(path.simplified());
}

QPainterPath FlameShape::path(const QRectF &rect) const
{
    QPainterPath path = polylinePath({{12, 3}, {16, 9}, {16, 14}, {12, 21}, {8, 14}, {8, 9}}, true);
    addPolyline(path, {{10, 10.5}, {14, 10.5}});
    addPolyline(path, {{12, 14}, {12, 19}});
    return lineDrawingGrid(rect).map(path);
}

void PlusBadge::paint(QPainter &painter, const QRectF &rect) const
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    QPainterPath disc;
    // Spans 408 to 804 across and 0 to 396 down, touching the top and right edges of the design
    // space.
    disc.addEllipse(QPointF(606, 198), 198, 198);
    painter.drawPath(scrollDesign(rect).map(disc));
    // The plus is painted over the disc, not cut through it, so it looks like a hole only if
    // bgColor matches what lies behind the glyph.
    painter.setBrush(bgColor);
    painter.drawPath(PlusCutoutPath().path(rect));
}

void FeatherGlyph::paint(QPainter &painter, const QRectF &frame, const QColor &ink) const
{
    painter.setPen(strokePen(ink, strokeWidth));
    painter.drawPath(trimmed(FeatherSquiggleShape().path(frame), squiggleTrim));
    // Turns the quill about the frame's centre; the squiggle above is already drawn and stays
    // level. A wobble of -3 gives 27 degrees.
    QTransform turn;
    turn.translate(frame.center().x(), frame.center().y());
    turn.rotate(30 + wobble);
    turn.translate(-frame.center().x(), -frame.center().y());
    painter.drawPath(turn.map(FeatherBodyShape().path(frame)));
}

void NewDraftGlyph::paint(QPainter &painter, const QRectF &frame, const QColor &ink, const QColor &railColor) const
{
    // A 30 pt box centred in the frame, 1 pt in from each side of a 32 pt one.
    const QRectF box(frame.center() - QPointF(15, 15), QSizeF(30, 30));
    painter.setPen(strokePen(ink, 1.8));
    painter.drawPath(ScrollBaseRightShape().path(box));
    painter.drawPath(ScrollCurlShape().path(box));
    painter.drawPath(ScrollBodyShape().path(box));
    // Flat caps end each text line exactly at its trimmed length.
    painter.setPen(strokePen(ink, strokeWidth, Qt::FlatCap, Qt::MiterJoin));
    // Each entry is y, x1, x2 in the scroll's design space.
    const ScrollTextLine lines[3] = {{350, 230, 440}, {445, 230, 520}, {540, 230, 450}};
    const double trims[3] = {line1Trim, line2Trim, line3Trim};
    for (int i = 0; i < 3; ++i) {
        if (trims[i] > 0)
            painter.drawLine(lines[i].line(box, trims[i]));
    }
    // Drawn last so that the disc hides the sheet's upper right corner.
    PlusBadge{ink, railColor}.paint(painter, box);
}

void LibraryGlyph::paint(QPainter &painter, const QRectF &frame, const QColor &ink) const
{
    painter.setPen(strokePen(ink, strokeWidth));
    painter.drawPath(TallBookShape().path(frame));
    // The lift is applied after mapping, in the painter's units rather than the grid's, and is
    // negative because y grows downwards.
    painter.drawPath(MiddleBookShape().path(frame).translated(0, -middleBookLift));
    painter.drawPath(TiltedBookShape().path(frame));
    painter.drawPath(ShelfShape().path(frame));
}

void VoiceLabGlyph::paint(QPainter &painter, const QRectF &frame, const QColor &ink) const
{
    // Both factors run from 0 to 1. At full amount the flame is 12% wider and 8% shorter; half the
    // amplitude at phase 1 gives 6% and 4%.
    const double amount = phase * flickerAmplitude;
    // The flame's lowest point, held still so that it stretches from its foot.
    const QPointF base = lineDrawingGrid(frame).map(QPointF(12, 21));
    QTransform flicker;
    flicker.translate(base.x(), base.y());
    flicker.scale(1 + 0.12 * amount, 1 - 0.08 * amount);
    flicker.translate(-base.x(), -base.y());
    painter.setPen(strokePen(ink, strokeWidth));
    painter.drawPath(flicker.map(FlameShape().path(frame)));
}

} // namespace scrivet::detail
