#pragma once

#include <QColor>
#include <QLineF>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace scrivet::detail {

// The rail glyphs' line drawings. Each shape is a path that scales with the
// rectangle it is drawn in; each glyph draws its shapes with the motion
// state its destination's glyph holds.

// The quill, in a design space 234.03 wide and 773.76 high.
struct FeatherBodyShape {
    QPainterPath path(const QRectF &rect) const;
};
// The small wave of ink under the quill's point, on the 24-unit grid.
struct FeatherSquiggleShape {
    QPainterPath path(const QRectF &rect) const;
};
// The library's books and shelf, on the 24-unit grid.
struct TallBookShape {
    QPainterPath path(const QRectF &rect) const;
};
struct MiddleBookShape {
    QPainterPath path(const QRectF &rect) const;
};
struct TiltedBookShape {
    QPainterPath path(const QRectF &rect) const;
};
struct ShelfShape {
    QPainterPath path(const QRectF &rect) const;
};
// The new draft's sheet held like a scroll, in a design space 804 wide and
// 849 high: the sheet, the curl at its upper left, the roll at its lower
// right, and its lines of text.
struct ScrollBodyShape {
    QPainterPath path(const QRectF &rect) const;
};
struct ScrollCurlShape {
    QPainterPath path(const QRectF &rect) const;
};
struct ScrollBaseRightShape {
    QPainterPath path(const QRectF &rect) const;
};
struct ScrollTextLine {
    double y;
    double x1;
    double x2;
    // The line drawn from its start to `trim` of its length.
    QLineF line(const QRectF &rect, double trim) const;
};
// The plus cut out of the new draft's badge.
struct PlusCutoutPath {
    QPainterPath path(const QRectF &rect) const;
};
// The Voice Lab's flame, on the 24-unit grid.
struct FlameShape {
    QPainterPath path(const QRectF &rect) const;
};

// The new draft's badge: a disc in `color` with the plus cut out in
// `bgColor`, in the scroll's design space.
struct PlusBadge {
    QColor color;
    QColor bgColor;
    void paint(QPainter &painter, const QRectF &rect) const;
};

// The four glyphs, each drawn into its 32 pt frame in the given ink.
struct FeatherGlyph {
    double squiggleTrim = 0;
    // Degrees added to the quill's resting 30.
    double wobble = 0;
    void paint(QPainter &painter, const QRectF &frame, const QColor &ink) const;
};
struct NewDraftGlyph {
    double line1Trim = 0;
    double line2Trim = 0;
    double line3Trim = 0;
    void paint(QPainter &painter, const QRectF &frame, const QColor &ink, const QColor &railColor) const;
};
struct LibraryGlyph {
    double middleBookLift = 0;
    void paint(QPainter &painter, const QRectF &frame, const QColor &ink) const;
};
struct VoiceLabGlyph {
    double flickerAmplitude = 0;
    double phase = 0;
    void paint(QPainter &painter, const QRectF &frame, const QColor &ink) const;
};

} // namespace scrivet::detail
