/*
 * Checks the folding that lets a quotation be found in a writer's text despite differences in
 * case, quotes, dashes and white space. FoldedText turns the text into a plain form and keeps, for
 * each folded character, its position in the original. sourceSpan searches the folded form and
 * uses those positions to return the passage as the writer typed it. The tests go from single
 * characters to whole texts and then to searches.
 */
#include "voice/engine/FoldedText.h"

#include "SharedMetaTypes.h"
#include <QTest>

using namespace scrivet;

class TestFoldedText : public QObject {
    Q_OBJECT

private slots:
    void foldsCharacters_data()
    {
        QTest::addColumn<QString>("character");
        QTest::addColumn<QString>("folded");
        QTest::newRow("left single quote") << QStringLiteral("\u2018") << QStringLiteral("'");
        QTest::newRow("reversed-9 single") << QStringLiteral("\u201B") << QStringLiteral("'");
        QTest::newRow("prime") << QStringLiteral("\u2032") << QStringLiteral("'");
        QTest::newRow("right double quote") << QStringLiteral("\u201D") << QStringLiteral("\"");
        QTest::newRow("double prime") << QStringLiteral("\u2033") << QStringLiteral("\"");
        QTest::newRow("non-breaking hyphen") << QStringLiteral("\u2011") << QStringLiteral("-");
        QTest::newRow("em dash") << QStringLiteral("\u2014") << QStringLiteral("-");
        QTest::newRow("horizontal bar") << QStringLiteral("\u2015") << QStringLiteral("-");
        // One character may fold to three, or to none as in the rows below, so folded and original
        // positions drift apart and have to be recorded.
        QTest::newRow("ellipsis") << QStringLiteral("\u2026") << QStringLiteral("...");
        QTest::newRow("soft hyphen") << QStringLiteral("\u00AD") << QString();
        QTest::newRow("zero width space") << QStringLiteral("\u200B") << QString();
        QTest::newRow("byte order mark") << QStringLiteral("\uFEFF") << QString();
        QTest::newRow("capital") << QStringLiteral("Q") << QStringLiteral("q");
        QTest::newRow("accented capital") << QStringLiteral("\u00C9") << QStringLiteral("\u00E9");
    }

    void foldsCharacters()
    {
        QFETCH(QString, character);
        QFETCH(QString, folded);
        QCOMPARE(foldCharacter(character), folded);
    }

    void buildsFoldedFormAndPositions()
    {
        // The folded form has nine characters and so nine positions. The ellipsis gives position 5
        // three times, the run of space, newline and tab gives one entry at its start, and the
        // outer spaces give none.
        const FoldedText folded(QStringLiteral("  A\u2014b\u2026 \n\tC\u00ADd  "));
        QCOMPARE(folded.folded(), QStringLiteral("a-b... cd"));
        // "a" at 2, "-" at 3, "b" at 4, "..." at 5, the space run from 6,
        // "c" at 9, the soft hyphen dropped, "d" at 11.
        QCOMPARE(folded.sourcePositions(), (QList<qsizetype>{2, 3, 4, 5, 5, 5, 6, 9, 11}));
        // The original is kept untouched, since passages are cut from it.
        QCOMPARE(folded.text(), QStringLiteral("  A\u2014b\u2026 \n\tC\u00ADd  "));
    }

    void positionsCountCharactersNotCodeUnits()
    {
        // The emoji and the accented "e" take two code units each, so the text has six units but
        // only four characters. Positions used as plain QString indexes would be wrong from the
        // second character on.
        const FoldedText folded(QStringLiteral("\U0001F600 e\u0301X"));
        QCOMPARE(folded.folded(), QStringLiteral("\U0001F600 e\u0301x"));
        QCOMPARE(folded.sourcePositions(), (QList<qsizetype>{0, 1, 2, 3}));
        // The span must return the letter together with its combining accent, and the capital that
        // folding had lowered.
        QCOMPARE(FoldedText::sourceSpan(QStringLiteral("e\u0301x"), folded), QStringLiteral("e\u0301X"));
    }

    void findsTheWritersPassage_data()
    {
        QTest::addColumn<QString>("haystack");
        QTest::addColumn<QString>("quotation");
        QTest::addColumn<std::optional<QString>>("passage");
        QTest::newRow("curly quotes and em dash")
            << QStringLiteral("She said \u201Cwait\u201D \u2014 then left.")
            << QStringLiteral("she said \"wait\" - then left.")
            << std::optional(QStringLiteral("She said \u201Cwait\u201D \u2014 then left."));
        // The newline and three spaces fold to the one space in the quotation, but the passage
        // comes back with all of them.
        QTest::newRow("white space kept as typed")
            << QStringLiteral("The river\n   ran on.") << QStringLiteral("river ran")
            << std::optional(QStringLiteral("river\n   ran"));
        QTest::newRow("ellipsis against three dots")
            << QStringLiteral("And then\u2026 nothing.") << QStringLiteral("then... nothing")
            << std::optional(QStringLiteral("then\u2026 nothing"));
        // The soft hyphen is absent from the folded form, yet it lies between the first and last
        // matched positions and so stays in the passage.
        QTest::newRow("soft hyphen inside a word")
            << QStringLiteral("An extra\u00ADordinary day.") << QStringLiteral("extraordinary day")
            << std::optional(QStringLiteral("extra\u00ADordinary day"));
        QTest::newRow("zero width space inside a word")
            << QStringLiteral("A note\u200Bbook.") << QStringLiteral("notebook.")
            << std::optional(QStringLiteral("note\u200Bbook."));
        QTest::newRow("not there") << QStringLiteral("Nothing to see.") << QStringLiteral("something")
                                   << std::optional<QString>();
        // An empty quotation finds nothing, where a plain string search would report a match at
        // the start.
        QTest::newRow("empty quotation") << QStringLiteral("Nothing to see.") << QString() << std::optional<QString>();
        QTest::newRow("empty haystack") << QString() << QStringLiteral("a") << std::optional<QString>();
    }

    void findsTheWritersPassage()
    {
        QFETCH(QString, haystack);
        QFETCH(QString, quotation);
        QFETCH(std::optional<QString>, passage);
        // sourceSpan expects a needle that is already folded, so the quotation goes through the
        // same folding as the haystack. A raw curly quote or capital would never be found.
        const QString needle = FoldedText(quotation).folded();
        QCOMPARE(FoldedText::sourceSpan(quotation.isEmpty() ? QString() : needle, FoldedText(haystack)), passage);
    }

    void leadingAndTrailingSpaceNeverMatch()
    {
        const FoldedText haystack(QStringLiteral("\n  two words  \n"));
        QCOMPARE(haystack.folded(), QStringLiteral("two words"));
        // The single space matches the one between the words. The outer white space is trimmed
        // from the folded form, so a needle with a space before "two" or after "words" has nothing
        // to match.
        QCOMPARE(FoldedText::sourceSpan(QStringLiteral(" "), haystack), QStringLiteral(" "));
        QCOMPARE(FoldedText::sourceSpan(QStringLiteral(" two"), haystack), std::nullopt);
        QCOMPARE(FoldedText::sourceSpan(QStringLiteral("words "), haystack), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestFoldedText)
#include "tst_folded_text.moc"
