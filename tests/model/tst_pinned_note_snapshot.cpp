/*
 * Checks the single line that a pinned note contributes to a prompt: the dimension's label in
 * square brackets, one space, then the note text as it was written.
 */
#include "model/discovery/PinnedNoteSnapshot.h"

#include <QTest>

using namespace scrivet;

class TestPinnedNoteSnapshot : public QObject {
    Q_OBJECT

private slots:
    void promptLineNamesTheDimension_data()
    {
        QTest::addColumn<std::optional<CoverageDimension>>("dimension");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::newRow("argument") << std::optional(CoverageDimension::argument) << QStringLiteral("It matters.")
                                  << QStringLiteral("[Argument] It matters.");
        QTest::newRow("context") << std::optional(CoverageDimension::context) << QStringLiteral("Night shift.")
                                 << QStringLiteral("[Context] Night shift.");
        QTest::newRow("no dimension") << std::optional<CoverageDimension>() << QStringLiteral("I stayed.")
                                      << QStringLiteral("[uncategorized] I stayed.");
        // The separating space stays even with no text after it.
        QTest::newRow("empty text") << std::optional(CoverageDimension::tension) << QString()
                                    << QStringLiteral("[Tension] ");
        // The three spaces after the bracket are the separator plus the two that the text begins
        // with; the line break and trailing space also survive.
        QTest::newRow("text kept as written")
            << std::optional(CoverageDimension::voice) << QStringLiteral("  two\nlines ")
            << QStringLiteral("[Voice]   two\nlines ");
    }

    void promptLineNamesTheDimension()
    {
        QFETCH(std::optional<CoverageDimension>, dimension);
        QFETCH(QString, text);
        QFETCH(QString, line);
        // The outer parentheses keep the macro from splitting its arguments at the commas inside
        // the braces.
        QCOMPARE((PinnedNoteSnapshot{QUuid::createUuid(), text, dimension}.promptLine()), line);
    }
};

QTEST_GUILESS_MAIN(TestPinnedNoteSnapshot)
#include "tst_pinned_note_snapshot.moc"
