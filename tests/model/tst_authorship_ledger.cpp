/*
 * Exercises a ledger that records sentences in a normalized form and later strips matching
 * sentences from a text. Recording and stripping both take the splitter as an argument, so the
 * local splitSentences stands in for the real one and fixes where sentences end. Expected ledgers
 * come from ledgerWith, which inserts its strings as given, so they must already be in normalized
 * form. The JSON form is checked byte for byte and against malformed input.
 */
#include "model/project/AuthorshipLedger.h"

#include <QRegularExpression>
#include <QTest>

using namespace scrivet;

namespace {

// A stand-in for the voice engine's splitter: sentences end at ". ", "! " or
// "? " and are trimmed; a blank text has none.
QStringList splitSentences(const QString &text)
{
    QStringList sentences;
    // The lookbehind matches white space alone, so the end mark stays with its sentence. Splitting
    // an empty string still yields one empty piece, which the check below drops.
    for (const QString &piece : text.trimmed().split(QRegularExpression(QStringLiteral("(?<=[.!?])\\s+")))) {
        if (!piece.trimmed().isEmpty())
            sentences << piece.trimmed();
    }
    return sentences;
}

AuthorshipLedger ledgerWith(std::initializer_list<const char *> sentences)
{
    AuthorshipLedger ledger;
    for (const char *s : sentences)
        ledger.sentences.insert(QString::fromUtf8(s));
    return ledger;
}

} // namespace

class AuthorshipLedgerTest : public QObject {
    Q_OBJECT

private slots:
    void normalize_data()
    {
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("normalized");
        // Curly quotes become straight, the em dash a hyphen and the ellipsis character three
        // dots; runs of white space shrink to one space, the ends are trimmed and the rest is
        // lower-cased.
        QTest::newRow("everything") << QStringLiteral("  \u201CIt\u2019s  Late\u201D \u2014 she said\u2026\n\tGo ")
                                    << QStringLiteral("\"it's late\" - she said... go");
        QTest::newRow("en dash and single quotes")
            << QStringLiteral("\u2018A\u2019 \u2013 B") << QStringLiteral("'a' - b");
        QTest::newRow("blank") << QStringLiteral(" \n ") << QString();
    }

    void normalize()
    {
        QFETCH(QString, sentence);
        QFETCH(QString, normalized);
        QCOMPARE(AuthorshipLedger::normalize(sentence), normalized);
    }

    void variantsOfOneSentenceMatch()
    {
        AuthorshipLedger ledger;
        ledger.recordSentences(QStringLiteral("It\u2019s late \u2014 go."), splitSentences);
        // Capitals, extra spaces, a straight apostrophe and a hyphen differ from the recorded
        // sentence, yet both normalize to "it's late - go."; the sentence that stays keeps its own
        // capitals.
        const QString text = QStringLiteral("IT'S   LATE - GO. I stay.");
        QCOMPARE(ledger.stripLedgerSentences(text, splitSentences), QStringLiteral("I stay."));
    }

    void recordSentences()
    {
        AuthorshipLedger ledger;
        ledger.recordSentences(QStringLiteral(" \n "), splitSentences);
        ledger.recordSentences(QString(), splitSentences);
        QCOMPARE(ledger, AuthorshipLedger{});
        ledger.recordSentences(QStringLiteral("One here. Two there!"), splitSentences);
        QCOMPARE(ledger, ledgerWith({"one here.", "two there!"}));
    }

    void recordNewSentences()
    {
        AuthorshipLedger ledger;
        const QString before = QStringLiteral("I went home. It rained.");
        ledger.recordNewSentences(before, before, splitSentences);
        QCOMPARE(ledger, AuthorshipLedger{});
        ledger.recordNewSentences(before, QStringLiteral("I went home. The rain fell hard."), splitSentences);
        QCOMPARE(ledger, ledgerWith({"the rain fell hard."}));
    }

    void strip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("whole paragraph goes")
            << QStringLiteral("Mine first.\n\nMentor said. Mentor again.\n\nMine last.")
            << QStringLiteral("Mine first.\n\nMine last.");
        QTest::newRow("kept sentences joined with one space")
            << QStringLiteral("Keep one.  Mentor said.\nKeep two.") << QStringLiteral("Keep one. Keep two.");
        // Four newlines shrink to two although no sentence matches: a ledger with entries rebuilds
        // the text, while an empty one returns it untouched.
        QTest::newRow("nothing recorded here") << QStringLiteral("A.\n\n\n\nB.") << QStringLiteral("A.\n\nB.");
    }

    void strip()
    {
        QFETCH(QString, text);
        QFETCH(QString, stripped);
        const AuthorshipLedger ledger = ledgerWith({"mentor said.", "mentor again."});
        QCOMPARE(ledger.stripLedgerSentences(text, splitSentences), stripped);
    }

    void emptyLedgerLeavesTextAlone()
    {
        const QString text = QStringLiteral("  A.\n\n\n\nB.  \n");
        QCOMPARE(AuthorshipLedger{}.stripLedgerSentences(text, splitSentences), text);
    }

    void jsonForm()
    {
        const AuthorshipLedger ledger = ledgerWith({"a/b.", "c."});
        QCOMPARE(ledger.encode(), QByteArray(R"({"schemaVersion":1,"sentences":["a\/b.","c."]})"));
        QCOMPARE(AuthorshipLedger::decode(ledger.encode()), ledger);
        // A higher version and an unknown key are accepted, and the version is kept as read rather
        // than reset to 1.
        QCOMPARE(AuthorshipLedger::decode(R"({"sentences":[],"schemaVersion":2,"extra":true})")->schemaVersion, 2);
        for (const char *bad :
             {R"({"schemaVersion":1})", R"({"sentences":[]})", R"({"schemaVersion":"1","sentences":[]})",
              R"({"schemaVersion":1,"sentences":[3]})", "[]", "not json"})
            QVERIFY2(!AuthorshipLedger::decode(bad), bad);
    }
};

QTEST_GUILESS_MAIN(AuthorshipLedgerTest)
#include "tst_authorship_ledger.moc"
