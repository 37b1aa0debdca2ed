/*
 * Pins down the free functions that take a draft apart and compare its pieces: splitting into
 * paragraphs and words, finding the paragraph at a caret, and judging how alike paragraphs or
 * words are. Strings go in and plain values come out, so the tests share no state and can run in
 * any order. Much of the rest leans on the splitting rules, since caret lookup and text ranges
 * both number paragraphs with blank pieces left out.
 */
#include "composition/text/DraftScope.h"
#include "composition/text/ParagraphText.h"
#include "core/Text.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTextBoundaryFinder>
#include <QtTest>

using namespace scrivet;
using namespace scrivet::text;

namespace {

// Builds the expected fingerprint apart from the functions under test, so a change of hash,
// encoding or length there shows up here.
QString sha16(const QString &text)
{
    // Sixteen hex digits are the first eight bytes of the 32-byte digest.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

} // namespace

// Qt Test pairs slots by name: one ending in _data fills a table, and the slot without the suffix
// runs once for each row.
class TestParagraphText : public QObject {
    Q_OBJECT

private slots:
    // A break is two or more line feeds that touch. Longer runs are still one break, and empty
    // pieces are dropped, so an empty text gives an empty list and not a list holding an empty
    // string.
    void splitsParagraphs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("paragraphs");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("three line feeds") << QStringLiteral("\n\n\n") << QStringList();
        QTest::newRow("four line feeds") << QStringLiteral("a\n\n\n\nb") << QStringList{u"a"_qs, u"b"_qs};
        QTest::newRow("three between") << QStringLiteral("a\n\n\nb") << QStringList{u"a"_qs, u"b"_qs};
        // The space keeps the two line feeds apart, so the text stays one paragraph, with its
        // inner spacing untouched. Carriage returns do the same in the next row.
        QTest::newRow("line of spaces") << QStringLiteral("a\n \nb") << QStringList{u"a\n \nb"_qs};
        QTest::newRow("carriage returns") << QStringLiteral("a\r\n\r\nb") << QStringList{u"a\r\n\r\nb"_qs};
    }
    void splitsParagraphs()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, paragraphs);
        QCOMPARE(splitIntoParagraphs(text), paragraphs);
    }

    void countsWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("spaces, tab, trailing line feed") << QStringLiteral("  one\ttwo \n") << 2;
        QTest::newRow("no-break space") << QStringLiteral("one\u00A0two") << 2;
        QTest::newRow("empty") << QString() << 0;
    }
    void countsWords()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(splitIntoWords(text).size(), count);
    }

    // Offsets here count characters as a reader sees them, not UTF-16 units. In the emoji row the
    // family takes eight units but one character, so offset 3 has passed it and both line feeds
    // and stands before the b.
    void findsTheCaretParagraph_data()
    {
        QTest::addColumn<QString>("text");
        // A row's values must have exactly the column's type, hence the qsizetype casts around
        // bare numbers.
        QTest::addColumn<qsizetype>("offset");
        QTest::addColumn<std::optional<int>>("index");
        const std::optional<int> none;
        QTest::newRow("before the first paragraph") << QStringLiteral("\n\nabc") << qsizetype(0) << none;
        QTest::newRow("first character after blank lines")
            << QStringLiteral("\n\nabc") << qsizetype(2) << std::optional<int>(0);
        // Offsets 2 and 3 are the end of "ab" and the place between the line feeds: a caret inside
        // a break belongs to the paragraph before it. Offset 4 is the first to give the second
        // paragraph.
        for (qsizetype offset = 0; offset <= 3; ++offset)
            QTest::addRow("ab|cd at %lld", qlonglong(offset))
                << QStringLiteral("ab\n\ncd") << offset << std::optional<int>(0);
        QTest::newRow("second paragraph") << QStringLiteral("ab\n\ncd") << qsizetype(4) << std::optional<int>(1);
        // An offset past the text's end answers with the last paragraph instead of none.
        QTest::newRow("beyond the end") << QStringLiteral("ab\n\ncd") << qsizetype(40) << std::optional<int>(1);
        QTest::newRow("only blanks") << QStringLiteral("  \n\n \n\n") << qsizetype(3) << none;
        // The family emoji is seven scalars and one character.
        QTest::newRow("emoji counts once") << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\n\nb")
                                           << qsizetype(3) << std::optional<int>(1);
    }
    void findsTheCaretParagraph()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, offset);
        QFETCH(std::optional<int>, index);
        QCOMPARE(paragraphIndexAtOffset(offset, text), index);
    }

    // The character walk and the UTF-16 walk agree at every character
    // boundary of texts with wide characters, blank lines and blank pieces.
    void caretWalksAgree()
    {
        // The emoji and the accented e each take two units for one character, which drives the two
        // offsets apart. The line feed pieces can meet each other or a space to form longer breaks
        // and blank pieces.
        const QStringList pieces{u"a"_qs, u"\n\n"_qs, u"\n\n\n"_qs, u"\U0001F600"_qs,   u"e\u0301"_qs,
                                 u" "_qs, u"\n"_qs,   u"word"_qs,   u"\u00E9t\u00E9"_qs};
        // The fixed seed draws the same texts on every run, so a failure can be repeated.
        QRandomGenerator random(38);
        for (int round = 0; round < 300; ++round) {
            QString text;
            const int length = int(random.bounded(12));
            for (int i = 0; i < length; ++i)
                text += pieces.at(int(random.bounded(pieces.size())));
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
            qsizetype character = 0;
            // For the accented e, unit moves from 0 to 2 while character moves from 0 to 1. The
            // end of the text is compared too, and an empty text is checked once, at 0.
            for (qsizetype unit = 0; unit >= 0 && unit <= text.size(); unit = finder.toNextBoundary()) {
                QCOMPARE(paragraphIndexAtOffset(character, text), paragraphIndexAtUtf16Offset(unit, text));
                ++character;
                if (unit == text.size())
                    break;
            }
        }
    }

    // A run is a first index and an index one past the last, so {2, 4} covers paragraphs 2 and 3.
    void findsNearDuplicates_data()
    {
        QTest::addColumn<QStringList>("paragraphs");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<QList<ParagraphRun>>("runs");
        // Paragraphs without a single word count as alike.
        QTest::newRow("two without words") << QStringList{u"* * *"_qs, u"---"_qs} << 0.7 << QList<ParagraphRun>{{0, 2}};
        QTest::newRow("one paragraph") << QStringList{u"a"_qs} << 0.7 << QList<ParagraphRun>{};
        QTest::newRow("case and punctuation") << QStringList{u"The river, the stone."_qs, u"the river the STONE"_qs}
                                              << 0.7 << QList<ParagraphRun>{{0, 2}};
        // Likeness is the shared words over all distinct words of both: a, b and c out of a to e
        // is 3/5 = 0.6, below 0.7. The next row lowers the threshold to 0.6, and reaching it
        // exactly is enough.
        QTest::newRow("three of five shared")
            << QStringList{u"a b c d"_qs, u"a b c e"_qs} << 0.7 << QList<ParagraphRun>{};
        QTest::newRow("equal to the threshold")
            << QStringList{u"a b c d"_qs, u"a b c e"_qs} << 0.6 << QList<ParagraphRun>{{0, 2}};
        QTest::newRow("two runs back to back") << QStringList{u"p q r"_qs, u"p q r"_qs, u"x y z"_qs, u"x y z"_qs} << 0.7
                                               << QList<ParagraphRun>{{0, 2}, {2, 4}};
        // Neighbours score 5/6 and 6/7, so the first three join in one run, while z shares no word
        // and stays out.
        QTest::newRow("a chain") << QStringList{u"a b c d e"_qs, u"a b c d e f"_qs, u"a b c d e f g"_qs, u"z"_qs} << 0.7
                                 << QList<ParagraphRun>{{0, 3}};
    }
    void findsNearDuplicates()
    {
        QFETCH(QStringList, paragraphs);
        QFETCH(double, threshold);
        QFETCH(QList<ParagraphRun>, runs);
        QCOMPARE(nearDuplicateRuns(paragraphs, threshold), runs);
    }

    void summarisesChanges_data()
    {
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<QString>("later");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("spacing only") << QStringLiteral("one  two\nthree\n\nfour")
                                      << QStringLiteral("one two three\n\nfour")
                                      << QStringLiteral("Only spacing changes.");
        QTest::newRow("identical") << QStringLiteral("a\n\nb") << QStringLiteral("a\n\nb")
                                   << QStringLiteral("Only spacing changes.");
        // One added word leaves the paragraph close enough to count as revised, not as one removed
        // and one added. Kinds of change with a count of zero are left out of the sentence.
        QTest::newRow("revised and added") << QStringLiteral("The cat sat on the mat today.\n\nEnd.")
                                           << QStringLiteral("The cat sat on the red mat today.\n\nEnd.\n\nCoda here.")
                                           << QStringLiteral("1 paragraph revised, 1 added.");
        // "Keep this one." moves from second to first place and is not counted as a change.
        QTest::newRow("two added, one removed")
            << QStringLiteral("Alpha beta gamma.\n\nKeep this one.")
            << QStringLiteral("Keep this one.\n\nEntirely new words here.\n\nAnd more unrelated text.")
            << QStringLiteral("2 paragraphs added, 1 removed.");
    }
    void summarisesChanges()
    {
        QFETCH(QString, earlier);
        QFETCH(QString, later);
        QFETCH(QString, sentence);
        QCOMPARE(paragraphChangeSummary(earlier, later), sentence);
    }

    void fingerprints()
    {
        QCOMPARE(paragraphFingerprint(u""), sha16(QString()));
        QCOMPARE(paragraphFingerprint(u"").size(), 16);
        // Each entry is the character count, the word count and the hash, and entries are joined
        // by a bar. The emoji below counts as one character although it takes two UTF-16 units.
        QCOMPARE(textFingerprints({u"abc"_qs}), u"3:1:"_qs + sha16(u"abc"_qs));
        QCOMPARE(textFingerprints({}), QString());
        QCOMPARE(textFingerprints({u"a b"_qs, u"\U0001F600"_qs}),
                 u"3:2:"_qs + sha16(u"a b"_qs) + u"|1:1:"_qs + sha16(u"\U0001F600"_qs));
    }

    // The score is the number of shared significant words over the size of the smaller set, with
    // repeats counted once. When a side has no such words the score is 0.
    void scoresWordOverlap_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<double>("score");
        QTest::newRow("stop words and short words")
            << QStringLiteral("the and of it is") << QStringLiteral("the and") << 0.0;
        QTest::newRow("case and punctuation") << QStringLiteral("Harbor") << QStringLiteral("HARBOR, harbor,") << 1.0;
        QTest::newRow("digits") << QStringLiteral("1987 42") << QStringLiteral("in 1987") << 1.0;
        // River and bridge are shared and the smaller set has three words, giving 2/3.
        QTest::newRow("smaller set inside")
            << QStringLiteral("river stone bridge") << QStringLiteral("river bridge night cold") << 2.0 / 3.0;
        QTest::newRow("empty") << QString() << QStringLiteral("river") << 0.0;
    }
    void scoresWordOverlap()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(double, score);
        QCOMPARE(wordOverlapScore(a, b), score);
        // The score must not depend on the order of the two texts.
        QCOMPARE(wordOverlapScore(b, a), score);
    }

    // The result is lower-cased, free of repeats and sorted, not in the order of the text.
    void significantWordsDropShortAndCommonWords()
    {
        QCOMPARE(significantWords(u"The harbor, the HARBOR and 42 boats in 1987"),
                 (QStringList{u"1987"_qs, u"boats"_qs, u"harbor"_qs}));
    }

    void paragraphRangeFollowsTheSameWalk()
    {
        // The piece holding one space gets no number, so "cd ef" is paragraph 1, starting at unit
        // 9 with a length of 5.
        const QString text = QStringLiteral("\n\nab\n\n \n\ncd ef");
        QCOMPARE(paragraphTextRange(1, std::nullopt, text), (TextRange{9, 5}));
        // The quote is found without its outer spaces, as " ef " with both of them does not occur
        // in the text.
        QCOMPARE(paragraphTextRange(1, u" ef "_qs, text), (TextRange{12, 2}));
        QCOMPARE(paragraphTextRange(2, std::nullopt, text), std::nullopt);
        QCOMPARE(paragraphIndexAtUtf16Offset(9, text), std::optional<int>(1));
    }
};

// No application object is created, so tests added here cannot rely on one.
QTEST_APPLESS_MAIN(TestParagraphText)
#include "tst_paragraph_text.moc"
