/*
 * Pins the exact wording that write summaries and write errors turn into, so a changed plural,
 * clause order or punctuation mark fails a row. Qt Test runs a `_data` slot before the slot it is
 * named after, then calls that slot once per row. Summaries are filled in by hand and errors come
 * from their factory functions, so no Word file is read or written.
 */
#include "word/writer/DocxWriteSummary.h"
#include "word/writer/DocxWriter.h"

#include <QTest>

using namespace scrivet;

class TestWriteSummary : public QObject {
    Q_OBJECT

private slots:
    void text_data()
    {
        QTest::addColumn<DocxWriteSummary>("summary");
        QTest::addColumn<QStringList>("lines");

        // Counters left unset must start at zero, or extra clauses would appear in the expected
        // text. Later rows copy this object and inherit its 12.
        DocxWriteSummary unchanged;
        unchanged.paragraphsKept = 12;
        QTest::newRow("nothing changed") << unchanged << QStringList{"Paragraphs: 12 kept as they were."};

        DocxWriteSummary changed = unchanged;
        changed.paragraphsRevised = 3;
        changed.paragraphsAdded = 1;
        changed.tablesKept = 1;
        changed.tablesUpdated = 1;
        QTest::newRow("paragraphs and tables") << changed
                                               << QStringList{"Paragraphs: 12 kept as they were, 3 rewritten, 1 added.",
                                                              "Tables: 1 unchanged, 1 updated cell by cell."};

        // A zero "kept" count is still printed for paragraphs, and for notes once that line
        // appears, but the tables line leaves its zero counts out.
        DocxWriteSummary notes;
        notes.notesAdded = 2;
        notes.tablesSkipped = 1;
        notes.tablesRemoved = 2;
        notes.tablesAdded = 1;
        QTest::newRow("two notes added") << notes
                                         << QStringList{"Paragraphs: 0 kept as they were.",
                                                        "Notes: 0 kept as they were, 2 added.",
                                                        "Tables: 1 left as in the original, 1 added, 2 removed."};

        DocxWriteSummary warned = unchanged;
        warned.warnings = {QStringLiteral("A warning.")};
        QTest::newRow("warnings are not lines") << warned << QStringList{"Paragraphs: 12 kept as they were."};

        // A fresh summary collapses to one sentence built from the added counts. The 9 kept
        // paragraphs are set to prove that they don't reach the text.
        DocxWriteSummary fresh;
        fresh.isFresh = true;
        fresh.paragraphsAdded = 14;
        fresh.notesAdded = 2;
        fresh.tablesAdded = 1;
        fresh.paragraphsKept = 9;
        QTest::newRow("fresh") << fresh << QStringList{"A new Word file with 14 paragraphs, 2 notes, 1 table."};

        DocxWriteSummary single;
        single.isFresh = true;
        single.paragraphsAdded = 1;
        QTest::newRow("fresh, one paragraph") << single << QStringList{"A new Word file with 1 paragraph."};

        // Zero notes are dropped from the sentence, but the paragraph count stays even at 0 and
        // takes the plural.
        DocxWriteSummary onlyTable;
        onlyTable.isFresh = true;
        onlyTable.tablesAdded = 1;
        QTest::newRow("fresh, only a table") << onlyTable << QStringList{"A new Word file with 0 paragraphs, 1 table."};
    }

    void text()
    {
        QFETCH(DocxWriteSummary, summary);
        QFETCH(QStringList, lines);
        // Compares the lists element by element, so the order and number of lines matter as well
        // as their wording.
        QCOMPARE(summary.text(), lines);
    }

    void warningsOrderMatters()
    {
        // Both hold the same two warnings, so a comparison that ignored order would find them
        // equal.
        DocxWriteSummary a, b;
        a.warnings = {QStringLiteral("one"), QStringLiteral("two")};
        b.warnings = {QStringLiteral("two"), QStringLiteral("one")};
        QVERIFY(a != b);
    }

    void errorSentences_data()
    {
        using E = DocxWriter::WriteError;
        QTest::addColumn<E>("error");
        QTest::addColumn<QString>("sentence");
        // The detail follows a fixed sentence that ends in a space, so an empty detail leaves that
        // space in the expected string.
        QTest::newRow("unreadable, empty detail")
            << E::unreadableOriginal({}) << QStringLiteral("Scrivet couldn't read the original Word file. ");
        QTest::newRow("unreadable")
            << E::unreadableOriginal(QStringLiteral("It has no word/document.xml."))
            << QStringLiteral("Scrivet couldn't read the original Word file. It has no word/document.xml.");
        // Here the argument is a part name set inside the sentence, not a sentence added at the
        // end.
        QTest::newRow("malformed")
            << E::malformedPart(QStringLiteral("word/styles.xml"))
            << QStringLiteral("The original Word file appears to be damaged (word/styles.xml couldn't be read).");
        QTest::newRow("invalid output") << E::invalidOutput(QStringLiteral("Detail."))
                                        << QStringLiteral(
                                               "The exported file didn't check out, so it wasn't saved. Detail.");
        QTest::newRow("structure") << E::structureMismatch()
                                   << QStringLiteral(
                                          "The original Word file's layout couldn't be matched to the text in "
                                          "Scrivet, so nothing was written.");
        QTest::newRow("empty") << E::emptyBody() << QStringLiteral("There's no text to export.");
    }

    void errorSentences()
    {
        QFETCH(DocxWriter::WriteError, error);
        QFETCH(QString, sentence);
        QCOMPARE(error.errorDescription(), sentence);
    }
};

// Runs without a GUI application object, so no display is needed.
QTEST_GUILESS_MAIN(TestWriteSummary)
#include "tst_write_summary.moc"
