/*
 * Checks a wrapping row layout built with a gap of 8 between children and 4 between rows. Each
 * data row gives a width, child sizes, the size expected from measuring and the positions expected
 * from placing. One test function makes both calls with the same width and children, so measuring
 * and placing must agree on where rows break.
 */
#include "design/core/FlowLayoutGeometry.h"

#include <QTest>
#include <limits>

using namespace scrivet;

using Sizes = std::vector<QSizeF>;
using Points = std::vector<QPointF>;

class FlowLayoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void measureAndPlace_data()
    {
        QTest::addColumn<std::optional<double>>("width");
        QTest::addColumn<Sizes>("children");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<Points>("positions");

        const Sizes three{{40, 10}, {40, 10}, {40, 10}};
        QTest::newRow("no children") << std::optional<double>(100) << Sizes{} << QSizeF(100, 0) << Points{};
        QTest::newRow("no children, no width") << std::optional<double>() << Sizes{} << QSizeF(0, 0) << Points{};
        // Three children of 40 and two gaps of 8 make exactly 136, so the wrap test must let a row
        // fill the width.
        QTest::newRow("exactly fits") << std::optional<double>(136) << three << QSizeF(136, 10)
                                      << Points{{0, 0}, {48, 0}, {96, 0}};
        QTest::newRow("one short") << std::optional<double>(135) << three << QSizeF(135, 24)
                                   << Points{{0, 0}, {48, 0}, {0, 14}};
        QTest::newRow("one too wide") << std::optional<double>(50) << Sizes{{80, 10}} << QSizeF(50, 10)
                                      << Points{{0, 0}};
        QTest::newRow("no width: one row")
            << std::optional<double>() << three << QSizeF(136, 10) << Points{{0, 0}, {48, 0}, {96, 0}};
        QTest::newRow("infinite width") << std::optional<double>(std::numeric_limits<double>::infinity()) << three
                                        << QSizeF(136, 10) << Points{{0, 0}, {48, 0}, {96, 0}};
        QTest::newRow("zero width") << std::optional<double>(0) << three << QSizeF(0, 38)
                                    << Points{{0, 0}, {0, 14}, {0, 28}};
        // 40 + 8 + 40 = 88 fits in 90. That row is 30 high, so the third child starts at 30 + 4 =
        // 34 and the total height is 34 + 5 = 39.
        QTest::newRow("tallest child sets the row") << std::optional<double>(90) << Sizes{{40, 10}, {40, 30}, {40, 5}}
                                                    << QSizeF(90, 39) << Points{{0, 0}, {48, 0}, {0, 34}};
    }

    void measureAndPlace()
    {
        QFETCH(std::optional<double>, width);
        QFETCH(Sizes, children);
        QFETCH(QSizeF, size);
        QFETCH(Points, positions);
        const FlowLayoutGeometry flow{8, 4};
        QCOMPARE(flow.sizeThatFits(width, children), size);
        // Without a finite width there are no bounds to place into, so these rows check the
        // measured size only.
        if (!width || std::isinf(*width))
            return;
        // Placing within bounds of that width, offset by the bounds' origin.
        const QRectF bounds(10, 20, *width, 999);
        Points expected;
        for (const QPointF &p : positions)
            expected.push_back(p + QPointF(10, 20));
        QCOMPARE(flow.placeSubviews(bounds, children), expected);
    }
};

QTEST_GUILESS_MAIN(FlowLayoutTest)
#include "tst_flow_layout.moc"
