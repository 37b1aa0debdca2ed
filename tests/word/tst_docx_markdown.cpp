/*
 * Pins down the small Markdown dialect of the drafts: how a paragraph splits into styled pieces,
 * and what counts as a heading, a table, a note reference or a word. Where a slot has a partner
 * ending in _data, the partner lists rows of input and expected value, and the slot calls one
 * DocxMarkdown function on each row. The tests share no state, so rows can be added in any order.
 * The last test joins draftEscapes to these readers: escaped text has to come back unchanged
 * without being taken for a block marker.
 */
#include "core/DraftEscapes.h"
#include "word/markdown/DocxMarkdown.h"

#include <QTest>

using namespace scrivet;
using Piece = DocxMarkdown::Piece;
using Pieces = QList<Piece>;

namespace {

// Joins pieces back into the text they stand for, leaving out bold and italic. A note reference is
// spelled out again from its number.
QString plainTextOf(const Pieces &pieces)
{
    QString text;
    for (const Piece &piece : pieces) {
        if (piece.kind == Piece::Kind::note)
            text += QStringLiteral("[^%1]").arg(piece.note);
        else
            text += piece.text;
    }
    return text;
}

} // namespace

class TestDocxMarkdown : public QObject {
    Q_OBJECT

private slots:
    void pieces_data()
    {
        QTest::addColumn<QString>("paragraph");
        QTest::addColumn<Pieces>("expected");
        QTest::newRow("bold and italic") << QStringLiteral("**bold** and *it*")
                                         << Pieces{Piece::plain(QStringLiteral("bold"), true),
                                                   Piece::plain(QStringLiteral(" and ")),
                                                   Piece::plain(QStringLiteral("it"), false, true)};
        QTest::newRow("bold italic") << QStringLiteral("***both***")
                                     << Pieces{Piece::plain(QStringLiteral("both"), true, true)};
        // The inner asterisks switch italic on and off while bold goes on, so one pair of bold
        // markers yields three pieces.
        QTest::newRow("italic inside bold")
            << QStringLiteral("**a *b* c**")
            << Pieces{Piece::plain(QStringLiteral("a "), true), Piece::plain(QStringLiteral("b"), true, true),
                      Piece::plain(QStringLiteral(" c"), true)};
        // An asterisk with a space on both sides neither opens nor closes emphasis.
        QTest::newRow("spaced asterisk stays")
            << QStringLiteral("5 * 3 is 15") << Pieces{Piece::plain(QStringLiteral("5 * 3 is 15"))};
        QTest::newRow("escaped asterisks")
            << QStringLiteral("\\*not\\*") << Pieces{Piece::plain(QStringLiteral("*not*"))};
        QTest::newRow("note reference") << QStringLiteral("word[^12] more")
                                        << Pieces{Piece::plain(QStringLiteral("word")), Piece::noteReference(12),
                                                  Piece::plain(QStringLiteral(" more"))};
        QTest::newRow("letter reference stays")
            << QStringLiteral("a[^x] b") << Pieces{Piece::plain(QStringLiteral("a[^x] b"))};
        QTest::newRow("unclosed reference stays")
            << QStringLiteral("a[^3 b") << Pieces{Piece::plain(QStringLiteral("a[^3 b"))};
        // The number is above 2147483647 and doesn't fit an int, so the reference stays as typed
        // text.
        QTest::newRow("overflowing reference stays")
            << QStringLiteral("[^99999999999]") << Pieces{Piece::plain(QStringLiteral("[^99999999999]"))};
        QTest::newRow("placeholders") << QStringLiteral("see [figure omitted] and [equation omitted]")
                                      << Pieces{Piece::plain(QStringLiteral("see ")),
                                                Piece::placeholder(QStringLiteral("[figure omitted]")),
                                                Piece::plain(QStringLiteral(" and ")),
                                                Piece::placeholder(QStringLiteral("[equation omitted]"))};
        // A backslash before a letter and one at the very end escape nothing, so both stay.
        QTest::newRow("lone backslash") << QStringLiteral("a\\b\\") << Pieces{Piece::plain(QStringLiteral("a\\b\\"))};
        // The symbol is two UTF-16 units, so an escape that took just one unit would split the
        // pair.
        QTest::newRow("escaped symbol outside the basic plane")
            << QStringLiteral("\\\U0001F600") << Pieces{Piece::plain(QStringLiteral("\U0001F600"))};
        QTest::newRow("unmatched opener") << QStringLiteral("**open") << Pieces{Piece::plain(QStringLiteral("**open"))};
        QTest::newRow("intraword emphasis")
            << QStringLiteral("a*b*c")
            << Pieces{Piece::plain(QStringLiteral("a")), Piece::plain(QStringLiteral("b"), false, true),
                      Piece::plain(QStringLiteral("c"))};
        QTest::newRow("escaped heading marker")
            << QStringLiteral("\\# not a heading") << Pieces{Piece::plain(QStringLiteral("# not a heading"))};
    }

    void pieces()
    {
        QFETCH(QString, paragraph);
        QFETCH(Pieces, expected);
        QCOMPARE(DocxMarkdown::pieces(paragraph), expected);
    }

    // Numbers come in the order of their references, not sorted, and a reference without a number
    // is left out.
    void noteNumbers() { QCOMPARE(DocxMarkdown::noteNumbers(u"a[^2] b[^1] c[^x]"), (QList<int>{2, 1})); }

    void wordCount_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("dropWordCountLine");
        QTest::addColumn<bool>("skipTitle");
        // Qt Test matches a value's type against its column exactly, so the expected counts below
        // are wrapped in qsizetype; a plain int literal wouldn't do.
        QTest::addColumn<qsizetype>("expected");
        // The closing line adds three words to the three of the sentence, and its asterisks add
        // none.
        const QString closing = QStringLiteral("One two three.\n\n**Word count: 3**");
        QTest::newRow("word count line kept") << closing << false << false << qsizetype(6);
        QTest::newRow("word count line dropped") << closing << true << false << qsizetype(3);
        // Two words in the title, two in the section heading and three in the body make 7.
        // Skipping the title leaves 5, because a level two heading is still counted.
        const QString titled = QStringLiteral("# The Title\n\n## A Section\n\nBody words here.");
        QTest::newRow("title counted") << titled << false << false << qsizetype(7);
        QTest::newRow("title skipped, section not") << titled << false << true << qsizetype(5);
        // Three words in each of the two text rows; the bars and the separator row add none.
        QTest::newRow("table") << QStringLiteral("| one two | three |\n| --- | --- |\n| four | five six |") << false
                               << false << qsizetype(6);
        QTest::newRow("placeholder and note reference count nothing")
            << QStringLiteral("Look [figure omitted] here[^1].") << false << false << qsizetype(2);
        // An escaped bar is part of the cell's text, so a|b is one word and c the second. The next
        // row reaches 2 in another way: there the bar ends a cell, and a and b are words of their
        // own.
        QTest::newRow("escaped bar joins a word")
            << QStringLiteral("| a\\|b | c |\n| --- | --- |") << false << false << qsizetype(2);
        QTest::newRow("bare bar separates cells")
            << QStringLiteral("| a|b |\n| --- |") << false << false << qsizetype(2);
        // The definition is left out as a whole, its text as well as its marker.
        QTest::newRow("note definitions")
            << QStringLiteral("Text[^1] here.\n\n[^1]: A long note text.") << false << false << qsizetype(2);
        QTest::newRow("quote marker") << QStringLiteral("> quoted words") << false << false << qsizetype(2);
        // The lone asterisk stays in the text but doesn't count as a word.
        QTest::newRow("emphasis markers") << QStringLiteral("**bold** * lone") << false << false << qsizetype(2);
    }

    void wordCount()
    {
        QFETCH(QString, body);
        QFETCH(bool, dropWordCountLine);
        QFETCH(bool, skipTitle);
        QFETCH(qsizetype, expected);
        QCOMPARE(DocxMarkdown::wordCount(body, dropWordCountLine, skipTitle), expected);
    }

    void paragraphs()
    {
        // Several empty lines in a row make one break and no empty paragraphs, with Windows line
        // ends too. In the second case a line of spaces and tabs also breaks, while a single line
        // end stays inside its paragraph.
        QCOMPARE(DocxMarkdown::paragraphs(QStringLiteral("one\r\n\r\n\r\n\r\ntwo")),
                 (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
        QCOMPARE(DocxMarkdown::paragraphs(QStringLiteral("one\nline\n \t \ntwo")),
                 (QStringList{QStringLiteral("one\nline"), QStringLiteral("two")}));
    }

    void heading_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<std::optional<DocxMarkdown::Heading>>("expected");
        QTest::newRow("level two") << QStringLiteral("##   Word  ")
                                   << std::optional(DocxMarkdown::Heading{2, QStringLiteral("Word")});
        // Six number signs are the limit, and a space has to follow them; a tab won't do. The
        // empty optional is built with its full type to match the column, which std::nullopt
        // wouldn't.
        QTest::newRow("seven") << QStringLiteral("####### x") << std::optional<DocxMarkdown::Heading>();
        QTest::newRow("no space") << QStringLiteral("#Word") << std::optional<DocxMarkdown::Heading>();
        QTest::newRow("tab") << QStringLiteral("#\tWord") << std::optional<DocxMarkdown::Heading>();
        QTest::newRow("alone") << QStringLiteral("###") << std::optional<DocxMarkdown::Heading>();
    }

    void heading()
    {
        QFETCH(QString, line);
        QFETCH(std::optional<DocxMarkdown::Heading>, expected);
        QCOMPARE(DocxMarkdown::heading(line), expected);
    }

    void tables_data()
    {
        QTest::addColumn<QString>("paragraph");
        QTest::addColumn<std::optional<QList<QStringList>>>("expected");
        // The separator row proves that this is a table and is then left out, so three lines give
        // two rows and the alignment colons are lost. The empty cell stays as an empty string,
        // which keeps the columns in line.
        QTest::newRow("table") << QStringLiteral("| a | b \\| c |\n|:---|---:|\n| d |  |")
                               << std::optional(QList<QStringList>{{QStringLiteral("a"), QStringLiteral("b | c")},
                                                                   {QStringLiteral("d"), QString()}});
        QTest::newRow("single row") << QStringLiteral("| a | b |") << std::optional<QList<QStringList>>();
        QTest::newRow("no separator") << QStringLiteral("| a |\n| b |") << std::optional<QList<QStringList>>();
        // One line without a bar disqualifies the whole paragraph instead of ending the table
        // early.
        QTest::newRow("stray line") << QStringLiteral("| a |\n| --- |\nb") << std::optional<QList<QStringList>>();
    }

    void tables()
    {
        QFETCH(QString, paragraph);
        QFETCH(std::optional<QList<QStringList>>, expected);
        QCOMPARE(DocxMarkdown::tableRows(paragraph), expected);
    }

    void cells()
    {
        // The spaces around the row and its outer bars go, but the escaped bar is kept as text and
        // isn't mistaken for the closing one.
        QCOMPARE(DocxMarkdown::tableCells(u"  | a | b\\| |  "),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b|")}));
        // A lone bar is where the two functions differ: tableCells gives one empty cell,
        // tableRowCells gives none.
        QCOMPARE(DocxMarkdown::tableCells(u"|"), QStringList{QString()});
        QCOMPARE(DocxMarkdown::tableRowCells(u"|"), QStringList());
        QCOMPARE(DocxMarkdown::tableRowCells(u"a | b"), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    }

    // Text that merely looks like a marker comes back as the same text
    // through the escape and the inline reader, and never as a heading,
    // quotation, table or note definition.
    void escapedMarkersRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *text : {"# not a heading", "## also not", "> not a quote", "| not | a table |",
                                 "[^3]: not a note definition", "plain words", "#hashtag"})
            QTest::newRow(text) << QString::fromUtf8(text);
    }

    void escapedMarkersRoundTrip()
    {
        QFETCH(QString, text);
        const QString escaped = draftEscapes::escapingLeadingMarker(text);
        // This comparison can't catch a missing escape by itself. Unescaped, [^3] would be read as
        // a note reference, and plainTextOf would spell it out as the same text. The checks on the
        // escaped string that follow are the ones that prove the marker was disarmed.
        QCOMPARE(plainTextOf(DocxMarkdown::pieces(escaped)), text);
        QVERIFY(!DocxMarkdown::heading(escaped));
        QVERIFY(!DocxMarkdown::isNoteDefinition(escaped));
        QVERIFY(!escaped.startsWith(u'>') && !escaped.startsWith(u'|'));
        QCOMPARE(DocxMarkdown::paragraphs(escaped).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDocxMarkdown)
#include "tst_docx_markdown.moc"
