/*
 * Checks the drawing helpers from bare geometry up to finished pixels. The grid, pen and path
 * tests compare returned values and need no painter; the last test renders a symbol into images
 * and compares those. The tests share no state, and the grid test runs once for each row of its
 * data function.
 */
#include "design/LineDrawing.h"
#include "design/SymbolPainter.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace scrivet;

// The pieces the symbols and the rail's glyphs are drawn with: the 24-unit
// grid, the stroke pen and paths through points.
class LineDrawingTest : public QObject {
    Q_OBJECT

private slots:
    void theGridSpansTheBox_data()
    {
        QTest::addColumn<QRectF>("box");
        QTest::newRow("rail frame") << QRectF(4, 4, 32, 32);
        QTest::newRow("fractional symbol box") << QRectF(2.5, 7.25, 13, 13);
        // The axes scale separately: 48 / 24 = 2 across and 24 / 24 = 1 down, so (12, 12) lands on
        // (21, 22), the centre of this box.
        QTest::newRow("wider than tall") << QRectF(-3, 10, 48, 24);
    }

    void theGridSpansTheBox()
    {
        QFETCH(QRectF, box);
        const QTransform grid = lineDrawingGrid(box);
        QCOMPARE(grid.map(QPointF(0, 0)), box.topLeft());
        // For a QRectF the bottom right is the true corner, left plus width and top plus height,
        // without QRect's one-pixel offset.
        QCOMPARE(grid.map(QPointF(lineDrawingGridUnits, lineDrawingGridUnits)), box.bottomRight());
        QCOMPARE(grid.map(QPointF(12, 12)), box.center());
    }

    void thePenIsRoundUnlessAsked()
    {
        const QPen round = strokePen(Qt::red, 1.5);
        QCOMPARE(round.color(), QColor(Qt::red));
        QCOMPARE(round.widthF(), 1.5);
        QCOMPARE(round.style(), Qt::SolidLine);
        QCOMPARE(round.capStyle(), Qt::RoundCap);
        QCOMPARE(round.joinStyle(), Qt::RoundJoin);
        const QPen square = strokePen(Qt::red, 2, Qt::FlatCap, Qt::MiterJoin);
        QCOMPARE(square.capStyle(), Qt::FlatCap);
        QCOMPARE(square.joinStyle(), Qt::MiterJoin);
    }

    void polylinesAreSubpathsOfTheirOwn()
    {
        // An empty list has no first point to move to and must give an empty path.
        QVERIFY(polylinePath({}).isEmpty());

        const QPainterPath open = polylinePath({{1, 1}, {5, 1}, {5, 4}});
        QCOMPARE(open.elementCount(), 3);
        QCOMPARE(QPointF(open.elementAt(0)), QPointF(1, 1));
        QCOMPARE(open.currentPosition(), QPointF(5, 4));

        const QPainterPath closed = polylinePath({{1, 1}, {5, 1}, {5, 4}}, true);
        // Closing draws the line back to the start, so the current position returns there.
        QCOMPARE(closed.currentPosition(), QPointF(1, 1));

        // A second polyline starts where its first point is, not where the
        // first one ended.
        QPainterPath two = polylinePath({{1, 1}, {5, 1}});
        addPolyline(two, {{1, 3}, {5, 3}});
        QCOMPARE(two.elementCount(), 4);
        QVERIFY(two.elementAt(2).isMoveTo());
        QCOMPARE(QPointF(two.elementAt(2)), QPointF(1, 3));
        // Two separate lines enclose no area, so a point between them is outside the path.
        QVERIFY(!two.contains(QPointF(3, 2)));
    }

    // The symbol's grid is laid over whatever the painter already does, so a
    // moved painter draws the same symbol moved.
    void aSymbolFollowsThePaintersTransform()
    {
        const auto paint = [](QPointF shift, QRectF box) {
            QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.translate(shift);
            paintSymbol(painter, Symbol::exclamationmarkTriangle, box, Qt::black);
            return image;
        };
        // The shift and the box's corner add up, (10, 6) + (2, 6) = (12, 12), so both calls cover
        // the same pixels. Whole-pixel shifts keep the edge smoothing identical.
        const QImage moved = paint(QPointF(10, 6), QRectF(2, 6, 24, 24));
        QCOMPARE(moved, paint(QPointF(0, 0), QRectF(12, 12, 24, 24)));
        // Guards the check above: if the symbol drew nothing or the shift were ignored, these two
        // images would be equal.
        QVERIFY(moved != paint(QPointF(0, 0), QRectF(2, 6, 24, 24)));
    }
};

QTEST_MAIN(LineDrawingTest)
#include "tst_line_drawing.moc"
