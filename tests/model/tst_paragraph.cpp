/*
 * Checks a freshly built paragraph and the way its stored origin text is read. The creation test
 * pins the constructor's results against a clock held in the fixture; the origin test writes a raw
 * string and then reads it back through the typed origin and the writer's-own flag. Both views
 * follow from the same raw field, so each data row gives one input and two expected answers.
 */
#include "model/project/Paragraph.h"

#include <QTest>
#include <QTimeZone>

using namespace scrivet;

class ParagraphTest : public QObject {
    Q_OBJECT

private:
    // Creation compares the paragraph's timestamp with a second read of this clock, so the clock
    // must not advance between the two.
    ManualClock m_clock{QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc())};

private slots:
    void creation()
    {
        Paragraph paragraph(QStringLiteral("Text"), 3, m_clock);
        QVERIFY(!paragraph.id().isNull());
        QCOMPARE(paragraph.orderIndex(), 3);
        QCOMPARE(paragraph.createdAt(), m_clock.now());
        QCOMPARE(paragraph.updatedAt(), paragraph.createdAt());
        QVERIFY(!paragraph.promptID() && !paragraph.originRaw() && !paragraph.project());
    }

    void origin_data()
    {
        QTest::addColumn<std::optional<QString>>("raw");
        QTest::addColumn<std::optional<ParagraphOrigin>>("origin");
        QTest::addColumn<bool>("writersOwn");
        QTest::newRow("original") << std::optional<QString>("writerOriginal")
                                  << std::optional(ParagraphOrigin::writerOriginal) << true;
        QTest::newRow("edited") << std::optional<QString>("writerEdited")
                                << std::optional(ParagraphOrigin::writerEdited) << true;
        QTest::newRow("assembled") << std::optional<QString>("aiAssembled")
                                   << std::optional(ParagraphOrigin::aiAssembled) << false;
        QTest::newRow("absent") << std::optional<QString>() << std::optional<ParagraphOrigin>() << false;
        QTest::newRow("empty") << std::optional<QString>("") << std::optional<ParagraphOrigin>() << false;
        // Matching is exact: a capital W is enough to leave the origin absent, and an absent
        // origin does not count as the writer's own.
        QTest::newRow("letter case") << std::optional<QString>("WriterOriginal") << std::optional<ParagraphOrigin>()
                                     << false;
        QTest::newRow("unknown") << std::optional<QString>("imported") << std::optional<ParagraphOrigin>() << false;
    }

    void origin()
    {
        QFETCH(std::optional<QString>, raw);
        QFETCH(std::optional<ParagraphOrigin>, origin);
        QFETCH(bool, writersOwn);
        Paragraph paragraph(QString(), 0, m_clock);
        paragraph.originRaw.set(raw);
        QCOMPARE(paragraph.origin(), origin);
        QCOMPARE(paragraph.isWritersOwn(), writersOwn);
    }
};

QTEST_GUILESS_MAIN(ParagraphTest)
#include "tst_paragraph.moc"
