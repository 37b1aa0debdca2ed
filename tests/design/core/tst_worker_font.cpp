#include "design/core/WorkerFont.h"

#include <QGuiApplication>
#include <QTest>

using namespace scrivet;

namespace {

QFont pixelSized()
{
    QFont font(QStringLiteral("Pontano Sans"));
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont pointSized()
{
    QFont font(QStringLiteral("Faculty Glyphic"), 14);
    font.setItalic(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
    return font;
}

QFont fractionalPoints()
{
    QFont font;
    font.setPointSizeF(9.5);
    font.setFamilies({QStringLiteral("Pontano Sans"), QStringLiteral("monospace")});
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// A widget's font: only some of its properties set, the rest inherited.
QFont partlyResolved()
{
    QFont font = pixelSized();
    font.setResolveMask(QFont::SizeResolved | QFont::WeightResolved);
    return font;
}

} // namespace

class WorkerFontTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ownsItsPrivateData_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::newRow("pixel size") << pixelSized();
        QTest::newRow("point size") << pointSized();
        QTest::newRow("fractional points") << fractionalPoints();
        QTest::newRow("partly resolved") << partlyResolved();
        QTest::newRow("application default") << QGuiApplication::font();
    }

    // A plain copy shares the private data a worker's layout would fill from
    // another thread; the worker's copy is the same font with data of its own.
    void ownsItsPrivateData()
    {
        QFETCH(QFont, font);
        QVERIFY(QFont(font).isCopyOf(font));

        const QFont copy = workerFont(font);
        QVERIFY(!copy.isCopyOf(font));
        QCOMPARE(copy, font);
        QCOMPARE(copy.resolveMask(), font.resolveMask());
        QCOMPARE(copy.pixelSize(), font.pixelSize());
        QCOMPARE(copy.pointSizeF(), font.pointSizeF());
        QCOMPARE(copy.toString(), font.toString());
        QCOMPARE(copy.families(), font.families());
        QCOMPARE(copy.key(), font.key());
    }
};

QTEST_MAIN(WorkerFontTest)
#include "tst_worker_font.moc"
