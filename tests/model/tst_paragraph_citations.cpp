/*
 * Checks that paragraph citations are renumbered between the critique model's count, which starts
 * at 0, and the writer's, which starts at 1. One function adds one to the numbers after a pilcrow
 * and the other takes one away, leaving the rest of the text alone. Each direction has its own
 * data table, and the second test also runs the result back through the first function to show
 * that the two undo each other.
 */
#include "model/critique/ParagraphCitations.h"

#include <QTest>

using namespace scrivet;

class TestParagraphCitations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writerNumbers_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("writer");
        QTest::newRow("no citation") << u"The opening drags."_qs << u"The opening drags."_qs;
        QTest::newRow("first paragraph") << u"\u00B60 opens cold."_qs << u"\u00B61 opens cold."_qs;
        QTest::newRow("several") << u"\u00B67 repeats \u00B62, and \u00B6 12 drifts."_qs
                                 << u"\u00B68 repeats \u00B63, and \u00B6 13 drifts."_qs;
        QTest::newRow("range with two marks") << u"\u00B64\u2013\u00B69 sag."_qs << u"\u00B65\u2013\u00B610 sag."_qs;
        // One mark covers the whole range, so the number after the hyphen shifts too: 4-9 becomes
        // 5-10.
        QTest::newRow("range with one mark") << u"\u00B64-9 sag."_qs << u"\u00B65-10 sag."_qs;
        QTest::newRow("bracketed") << u"[\u00B63]"_qs << u"[\u00B64]"_qs;
        QTest::newRow("plain numbers untouched") << u"3 of 10 claims, 2024"_qs << u"3 of 10 claims, 2024"_qs;
        QTest::newRow("mark without number") << u"\u00B6 alone"_qs << u"\u00B6 alone"_qs;
        // This number is too large for 64 bits, and such a citation passes through unchanged.
        QTest::newRow("number too long") << u"\u00B699999999999999999999"_qs << u"\u00B699999999999999999999"_qs;
    }

    void writerNumbers()
    {
        QFETCH(QString, model);
        QFETCH(QString, writer);
        QCOMPARE(writerParagraphCitations(model), writer);
    }

    // What the writer or the composition mentor wrote, in the critique
    // model's numbering; back again it reads as written.
    void modelNumbers_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("model");
        QTest::newRow("no citation") << u"Keep the ending."_qs << u"Keep the ending."_qs;
        QTest::newRow("first paragraph") << u"\u00B61 opens cold."_qs << u"\u00B60 opens cold."_qs;
        QTest::newRow("several") << u"Move \u00B68 after \u00B6 3."_qs << u"Move \u00B67 after \u00B6 2."_qs;
        QTest::newRow("range") << u"\u00B65\u2013\u00B610 and \u00B62-4 sag."_qs
                               << u"\u00B64\u2013\u00B69 and \u00B61-3 sag."_qs;
        QTest::newRow("bracketed") << u"[\u00B64]"_qs << u"[\u00B63]"_qs;
        QTest::newRow("plain numbers untouched") << u"3 of 10 claims, 2024"_qs << u"3 of 10 claims, 2024"_qs;
        QTest::newRow("zero names no paragraph") << u"\u00B60 and \u00B62"_qs << u"\u00B60 and \u00B61"_qs;
        QTest::newRow("number too long") << u"\u00B699999999999999999999"_qs << u"\u00B699999999999999999999"_qs;
        // This is the largest signed 64-bit value; taking one away and adding it back must both
        // work without overflow.
        QTest::newRow("largest number") << u"\u00B69223372036854775807"_qs << u"\u00B69223372036854775806"_qs;
    }

    void modelNumbers()
    {
        QFETCH(QString, writer);
        QFETCH(QString, model);
        QCOMPARE(modelParagraphCitations(writer), model);
        // A zero cannot make the round trip: "¶0 and ¶2" becomes "¶0 and ¶1", which would come
        // back as "¶1 and ¶2".
        if (!writer.contains(u"\u00B60"_qs) && !writer.contains(u"99999999999999999999"_qs))
            QCOMPARE(writerParagraphCitations(model), writer);
    }
};

QTEST_MAIN(TestParagraphCitations)
#include "tst_paragraph_citations.moc"
