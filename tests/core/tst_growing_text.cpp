#include "core/GrowingText.h"

#include <QTest>

using namespace scrivet;

class TestGrowingText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A short text grows as any string does; a long one takes room for
    // megabytes more at once, so it is not copied whole each time it
    // outgrows its room. The text itself never changes.
    void roomAhead_data()
    {
        QTest::addColumn<qsizetype>("length");
        QTest::addColumn<qsizetype>("added");
        QTest::addColumn<qsizetype>("leastRoom");
        QTest::newRow("short") << qsizetype(1000) << qsizetype(16) << qsizetype(0);
        QTest::newRow("growing past a megabyte")
            << qsizetype(1024 * 1024 - 8) << qsizetype(16) << qsizetype(16 * 1024 * 1024);
        QTest::newRow("past the room taken before")
            << qsizetype(20 * 1024 * 1024) << qsizetype(16) << qsizetype(40 * 1024 * 1024);
    }

    void roomAhead()
    {
        QFETCH(qsizetype, length);
        QFETCH(qsizetype, added);
        QFETCH(qsizetype, leastRoom);
        QString text(length, u'a');
        text.squeeze();
        const qsizetype before = text.capacity();
        reserveToGrow(text, added);
        QCOMPARE(text.size(), length);
        if (leastRoom == 0)
            QCOMPARE(text.capacity(), before);
        else
            QVERIFY(text.capacity() >= leastRoom);
        // Room already there is kept as it is.
        const qsizetype room = text.capacity();
        reserveToGrow(text, added);
        QCOMPARE(text.capacity(), room);
    }

    // A text streaming in piece by piece is copied whole only while it is
    // short: from a few hundred kilobytes on, each piece is written where the
    // text already lies, however many megabytes follow.
    void longTextStaysInPlace()
    {
        const QString piece(16, u'x');
        QString text;
        const QChar *settled = nullptr;
        while (text.size() < 4 * 1024 * 1024) {
            reserveToGrow(text, piece.size());
            text += piece;
            if (!settled && text.size() >= 256 * 1024)
                settled = text.constData();
            if (settled && text.constData() != settled)
                QFAIL(qPrintable(QStringLiteral("copied whole at %1 characters").arg(text.size())));
        }
        QCOMPARE(text.size(), 4 * 1024 * 1024);
    }
};

QTEST_GUILESS_MAIN(TestGrowingText)
#include "tst_growing_text.moc"
