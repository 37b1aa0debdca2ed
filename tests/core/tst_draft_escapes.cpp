/*
 * Checks the backslash escapes of stored text: unescaped takes them away, quoteRange finds a quote
 * across them, and the two escaping functions put them in. Qt Test first calls the slot ending in
 * _data to fill a table, then runs the slot of the same name once for each row, where QFETCH reads
 * the columns by name. In the round trip the input itself is the expected result.
 */
#include "core/DraftEscapes.h"

#include <QTest>

using namespace scrivet;

class TestDraftEscapes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unescaped_data()
    {
        QTest::addColumn<QString>("text");
        // These characters are removed where they stand bare; behind a backslash they lose only
        // the backslash.
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "plain words"
                               << "*"
                               << "plain words";
        QTest::newRow("escaped markers") << "5\\*3 \\[^1] \\#1 \\> \\|"
                                         << ""
                                         << "5*3 [^1] #1 > |";
        // Escapes pair off from the left: of the three backslashes before the asterisk, the first
        // two give one backslash and the third belongs to the asterisk.
        QTest::newRow("escaped backslash") << "C:\\\\new\\\\\\*"
                                           << ""
                                           << "C:\\new\\*";
        // Before a letter, a full stop or the end of the text a backslash is no escape and stays.
        QTest::newRow("other backslashes stay") << "a\\b \\. end\\"
                                                << ""
                                                << "a\\b \\. end\\";
        QTest::newRow("markup dropped, escapes kept") << "*5\\*3* **b** \\#x #y"
                                                      << "*#"
                                                      << "5*3 b #x y";
    }

    void unescaped()
    {
        QFETCH(QString, text);
        QFETCH(QString, dropped);
        QFETCH(QString, shown);
        QCOMPARE(draftEscapes::unescaped(text, dropped), shown);
    }

    // A quote is found as stored or as the writer's characters; the range is
    // always one of the stored text, escapes taken in.
    void quoteRange_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quote");
        QTest::addColumn<qsizetype>("start"); // -1: not found
        QTest::addColumn<qsizetype>("length");
        const QString multiply = QStringLiteral("Multiply 5\\*3\\*2 now.");
        QTest::newRow("as stored") << multiply << QStringLiteral("5\\*3") << qsizetype(9) << qsizetype(4);
        QTest::newRow("the writer's characters")
            << multiply << QStringLiteral("5*3*2 now") << qsizetype(9) << qsizetype(11);
        // The range begins at index 10, on the backslash and not on the asterisk at 11, so that
        // replacing it leaves no half escape behind.
        QTest::newRow("starting and ending on an escape")
            << multiply << QStringLiteral("*3*") << qsizetype(10) << qsizetype(5);
        QTest::newRow("the whole paragraph")
            << multiply << QStringLiteral("Multiply 5*3*2 now.") << qsizetype(0) << multiply.size();
        QTest::newRow("escaped backslashes")
            << QStringLiteral("Path C:\\\\new\\\\\\*") << QStringLiteral("C:\\new\\*") << qsizetype(5) << qsizetype(11);
        QTest::newRow("not there") << multiply << QStringLiteral("5*4") << qsizetype(-1) << qsizetype(0);
        QTest::newRow("empty") << multiply << QString() << qsizetype(-1) << qsizetype(0);
    }

    void quoteRange()
    {
        QFETCH(QString, text);
        QFETCH(QString, quote);
        QFETCH(qsizetype, start);
        QFETCH(qsizetype, length);
        const auto found = draftEscapes::quoteRange(text, quote);
        QCOMPARE(found.has_value(), start >= 0);
        if (found)
            QCOMPARE(*found, std::pair(start, length));
    }

    // Escaped text reads back as the characters it came from.
    void escapingRoundTrips_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *text : {"5*3*2", "C:\\new\\*", "see [^2] and [x]", "# 1 > | [^3]: not markup", "\\\\*"})
            QTest::newRow(text) << QString::fromUtf8(text);
    }

    void escapingRoundTrips()
    {
        QFETCH(QString, text);
        // Inline markers go first, so that this pass does not meet a backslash the leading marker
        // pass may put in.
        const QString escaped = draftEscapes::escapingLeadingMarker(draftEscapes::escapingInlineMarkers(text));
        QCOMPARE(draftEscapes::unescaped(escaped), text);
    }
};

QTEST_GUILESS_MAIN(TestDraftEscapes)
#include "tst_draft_escapes.moc"
