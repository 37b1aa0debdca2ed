#include "core/DraftEscapes.h"

#include <QTest>

using namespace scrivet;

class TestDraftEscapes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unescaped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "plain words"
                               << "*"
                               << "plain words";
        QTest::newRow("escaped markers") << "5\\*3 \\[^1] \\#1 \\> \\|"
                                         << ""
                                         << "5*3 [^1] #1 > |";
        QTest::newRow("escaped backslash") << "C:\\\\new\\\\\\*"
                                           << ""
                                           << "C:\\new\\*";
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
        const QString escaped = draftEscapes::escapingLeadingMarker(draftEscapes::escapingInlineMarkers(text));
        QCOMPARE(draftEscapes::unescaped(escaped), text);
    }
};

QTEST_GUILESS_MAIN(TestDraftEscapes)
#include "tst_draft_escapes.moc"
