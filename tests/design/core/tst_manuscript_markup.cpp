/*
 * Checks the parser that turns manuscript source into blocks and the display built from it, in
 * which markup characters are hidden and each remaining unit has a style. The large display table
 * fixes the rules for block kinds, emphasis, note references and escapes. Later tests cover the
 * ranges underneath: markup and runs within a block, paragraphs around a selection, and the
 * mapping of quotes and source ranges onto display text. The helpers turn kinds, styles and ranges
 * into short strings so that a failed comparison can be read directly. Offsets and lengths are in
 * UTF-16 units.
 */
#include "design/core/ManuscriptDisplay.h"
#include "design/core/ManuscriptMarkup.h"
#include "design/core/ManuscriptMarkup_p.h"

#include <QTest>

using namespace scrivet;
using ManuscriptMarkup::BlockKind;
using ManuscriptMarkup::InlineStyle;

namespace {

// Styles written one letter per display unit: "." plain, "i" italic, "b"
// bold, "B" both, "r" note reference, "l" note label.
QString styleLetters(const ManuscriptDisplay &display)
{
    QString letters;
    for (const InlineStyle s : display.styles) {
        switch (s.rawValue) {
        case 0: letters += u'.'; break;
        case InlineStyle::italic: letters += u'i'; break;
        case InlineStyle::bold: letters += u'b'; break;
        case InlineStyle::italic | InlineStyle::bold: letters += u'B'; break;
        case InlineStyle::noteReference: letters += u'r'; break;
        case InlineStyle::noteLabel: letters += u'l'; break;
        // Combinations without a letter of their own end up here. The row "reference in italic"
        // expects this mark for a unit that is both italic and a note reference.
        default: letters += u'?';
        }
    }
    return letters;
}

QString kindName(BlockKind kind)
{
    switch (kind.kind) {
    case BlockKind::heading: return QStringLiteral("h%1").arg(kind.level);
    case BlockKind::paragraph: return QStringLiteral("p");
    case BlockKind::noteDefinition: return QStringLiteral("note");
    case BlockKind::table: return QStringLiteral("table");
    case BlockKind::blockQuote: return QStringLiteral("quote");
    }
    // The switch has no default, so a compiler can warn when a new kind is added without a name
    // here.
    return {};
}

// Writes each range as location+length with spaces between, so "0+2 6+2" is two ranges of two
// units at 0 and 6. An empty list gives an empty string.
QString ranges(const std::vector<TextRange> &list)
{
    QStringList parts;
    for (const TextRange &r : list)
        parts += QStringLiteral("%1+%2").arg(r.location).arg(r.length);
    return parts.join(u' ');
}

// What a display without escapes shows of a block: its text, then its
// styles one letter per unit (as styleLetters).
QString shownWithoutEscapes(QStringView block)
{
    // The false argument parses without escapes, so a backslash is ordinary text. The block must
    // already be trimmed by the caller, because no trimming is done here.
    const ManuscriptMarkup::ParsedBlock parsed = detail::classify(block, false);
    std::vector<bool> hidden(size_t(block.size()), false);
    for (const TextRange &r : parsed.markupRanges)
        for (qsizetype i = r.location; i < r.end(); ++i)
            hidden[size_t(i)] = true;
    // Only text and styles are filled in, which is all that styleLetters and the return value
    // read. The source offsets stay unset, so this object must not be used for mapping ranges.
    ManuscriptDisplay shown(QString{});
    for (qsizetype i = 0; i < block.size(); ++i) {
        if (hidden[size_t(i)])
            continue;
        // A unit outside all runs keeps this default, plain style, since runs are listed only for
        // styled text.
        InlineStyle style;
        for (const auto &run : parsed.runs)
            if (run.range.location <= i && i < run.range.end())
                style = run.style;
        shown.text.append(block[i]);
        shown.styles.push_back(style);
    }
    return shown.text + u'|' + styleLetters(shown);
}

} // namespace

class ManuscriptMarkupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every block kind and inline case: kind, display text, style per unit.
    void display_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("styles");

        QTest::newRow("heading 1") << "# Title"
                                   << "h1"
                                   << "Title"
                                   << ".....";
        QTest::newRow("heading 6") << "###### Six"
                                   << "h6"
                                   << "Six"
                                   << "...";
        QTest::newRow("seven signs") << "####### Seven"
                                     << "p"
                                     << "####### Seven"
                                     << ".............";
        QTest::newRow("two spaces hidden") << "#  Title"
                                           << "h1"
                                           << "Title"
                                           << ".....";
        QTest::newRow("sign alone") << "#"
                                    << "p"
                                    << "#"
                                    << ".";
        // Outer spacing is trimmed before the kind is decided, so "# " becomes "#", and a sign
        // with no title after it is a paragraph.
        QTest::newRow("sign and space") << "# "
                                        << "p"
                                        << "#"
                                        << ".";
        QTest::newRow("sign then letter") << "#Tag"
                                          << "p"
                                          << "#Tag"
                                          << "....";
        // A heading must be the only line of its block. With a second line the whole block is a
        // paragraph and the sign stays visible.
        QTest::newRow("heading then line") << "# Title\nmore"
                                           << "p"
                                           << "# Title\nmore"
                                           << "............";
        QTest::newRow("tab after sign") << "#\tTitle"
                                        << "p"
                                        << "#\tTitle"
                                        << ".......";
        QTest::newRow("heading with bold") << "## A **b**"
                                           << "h2"
                                           << "A b"
                                           << "..b";

        // "[^" and "]:" are hidden, while the label and the space after the colon remain, giving
        // "1 The note". Without the colon, the next row reads the same opening as a reference.
        QTest::newRow("note definition") << "[^1]: The note"
                                         << "note"
                                         << "1 The note"
                                         << "l.........";
        QTest::newRow("definition without colon") << "[^1] text"
                                                  << "p"
                                                  << "1 text"
                                                  << "r.....";
        QTest::newRow("empty label") << "[^]: text"
                                     << "p"
                                     << "[^]: text"
                                     << ".........";
        QTest::newRow("inline reference") << "See this[^a1] now"
                                          << "p"
                                          << "See thisa1 now"
                                          << "........rr....";
        QTest::newRow("label with space") << "See [^a 1] now"
                                          << "p"
                                          << "See [^a 1] now"
                                          << "..............";
        QTest::newRow("unclosed reference") << "See [^a1 now"
                                            << "p"
                                            << "See [^a1 now"
                                            << "............";
        // The text ends right after the opener, so the search for a label must stop at the end of
        // the block.
        QTest::newRow("reference at the end") << "x[^"
                                              << "p"
                                              << "x[^"
                                              << "...";

        QTest::newRow("table") << "| a |\n| b |\n| c |"
                               << "table"
                               << "| a |\n| b |\n| c |"
                               << ".................";
        // A table is shown exactly as written, so its bars stay and asterisks in its cells make no
        // emphasis.
        QTest::newRow("table keeps asterisks") << "| *a* |"
                                               << "table"
                                               << "| *a* |"
                                               << ".......";
        // One line without bars is enough to make the whole block a paragraph.
        QTest::newRow("not a table") << "| a |\nb\n| c |"
                                     << "p"
                                     << "| a |\nb\n| c |"
                                     << ".............";

        QTest::newRow("two quoted lines") << "> one\n> two"
                                          << "quote"
                                          << "one\ntwo"
                                          << ".......";
        // Only the first line needs the marker. A following line without one still belongs to the
        // quotation and has nothing hidden.
        QTest::newRow("continuation line") << "> one\ntwo"
                                           << "quote"
                                           << "one\ntwo"
                                           << ".......";
        QTest::newRow("marker without space") << ">one"
                                              << "quote"
                                              << "one"
                                              << "...";

        QTest::newRow("italic") << "a *word* b"
                                << "p"
                                << "a word b"
                                << "..iiii..";
        QTest::newRow("bold") << "a **word** b"
                              << "p"
                              << "a word b"
                              << "..bbbb..";
        QTest::newRow("both") << "a ***word*** b"
                              << "p"
                              << "a word b"
                              << "..BBBB..";
        // Runs of one, two and three asterisks mark italic, bold and both. A run of four marks
        // nothing, even when an equal run follows.
        QTest::newRow("four stay literal") << "****w****"
                                           << "p"
                                           << "****w****"
                                           << ".........";
        // The inner run has another length, so it does not close the outer one, and the styles add
        // up: "b" is both italic and bold.
        QTest::newRow("bold inside italic") << "*a **b** c*"
                                            << "p"
                                            << "a b c"
                                            << "iiBii";
        QTest::newRow("ends in two asterisks") << "a **"
                                               << "p"
                                               << "a **"
                                               << "....";
        // An asterisk followed by a space cannot open emphasis, so the last one has nothing to
        // close. The next row has the mirror case: one that follows a space cannot close.
        QTest::newRow("asterisk then space") << "a * b*"
                                             << "p"
                                             << "a * b*"
                                             << "......";
        QTest::newRow("closer after space") << "*a *"
                                            << "p"
                                            << "*a *"
                                            << "....";
        QTest::newRow("two opened, one closes") << "**a*"
                                                << "p"
                                                << "**a*"
                                                << "....";
        QTest::newRow("between digits") << "2*3*4"
                                        << "p"
                                        << "234"
                                        << ".i.";
        // The line break inside the emphasis stays in the text and takes the style too, hence
        // three letters.
        QTest::newRow("spans lines") << "*a\nb*"
                                     << "p"
                                     << "a\nb"
                                     << "iii";
        QTest::newRow("underscores are text") << "_a_"
                                              << "p"
                                              << "_a_"
                                              << "...";
        // A backslash before "*", "[", "#", ">", "|" or another backslash
        // is hidden and makes that character plain text, as imported Word
        // text writes it.
        QTest::newRow("escaped asterisks") << "5\\*3\\*2"
                                           << "p"
                                           << "5*3*2"
                                           << ".....";
        // The source is a\\*b*. The first backslash escapes the second, which uses up the pair, so
        // the asterisk after it is free to open emphasis.
        QTest::newRow("escaped backslash before emphasis") << "a\\\\*b*"
                                                           << "p"
                                                           << "a\\b"
                                                           << "..i";
        // The escaped asterisk is skipped in the search for a closer, and the emphasis runs on to
        // the last one. It is shown as text in the same style.
        QTest::newRow("escaped asterisk is no closer") << "*a\\* b*"
                                                       << "p"
                                                       << "a* b"
                                                       << "iiii";
        QTest::newRow("escaped reference") << "x\\[^1]"
                                           << "p"
                                           << "x[^1]"
                                           << ".....";
        QTest::newRow("escaped opening hash") << "\\#1 priority"
                                              << "p"
                                              << "#1 priority"
                                              << "...........";
        QTest::newRow("escaped opening quote marker") << "\\> not quoted"
                                                      << "p"
                                                      << "> not quoted"
                                                      << "............";
        // The kind is decided on the source as written. This line starts with a backslash and not
        // a bar, so it is no table, although its display text looks like one.
        QTest::newRow("escaped opening bar") << "\\| not | a table |"
                                             << "p"
                                             << "| not | a table |"
                                             << ".................";
        // A backslash is hidden only before one of the listed characters. Before a letter, before
        // a full stop or at the very end it stays.
        QTest::newRow("other backslashes stay") << "a\\b \\. c\\"
                                                << "p"
                                                << "a\\b \\. c\\"
                                                << ".........";
        QTest::newRow("reference in italic") << "*x[^n]*"
                                             << "p"
                                             << "xn"
                                             << "i?";
        // The no-break space U+00A0 counts as spacing and is trimmed along with ordinary spaces
        // and line breaks.
        QTest::newRow("trimmed") << "  \n text \u00A0\n"
                                 << "p"
                                 << "text"
                                 << "....";
        QTest::newRow("spacing only") << " \t\n"
                                      << "p"
                                      << ""
                                      << "";
    }

    void display()
    {
        QFETCH(QString, source);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, styles);
        const ManuscriptDisplay display(source);
        QCOMPARE(kindName(display.kind), kind);
        QCOMPARE(display.text, text);
        QCOMPARE(styleLetters(display), styles);
        // The display keeps the untrimmed source, so the offsets checked below count from the
        // start of what was passed in, not from the first visible character.
        QCOMPARE(display.source, source);
        // Every display unit is the source unit at its offset, in order.
        QCOMPARE(display.sourceOffsets.size(), size_t(display.text.size()));
        // The size check above must come first, as the loop indexes both by k. For "## A **b**"
        // the text "A b" has offsets 3, 4 and 7, the gap being the hidden asterisks.
        for (size_t k = 0; k < display.sourceOffsets.size(); ++k) {
            QCOMPARE(source.at(display.sourceOffsets[k]), display.text.at(qsizetype(k)));
            if (k > 0)
                QVERIFY(display.sourceOffsets[k] > display.sourceOffsets[k - 1]);
        }
    }

    void markupRangesAndRuns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("runs");

        QTest::newRow("heading") << "# Title" << 0 << 7 << "0+7"
                                 << "0+2"
                                 << "";
        // The range covers units 4 to 11, with spacing at both ends; trimming leaves 6+5. Markup
        // and run ranges count from the start of the whole text, not of the block, so the first
        // asterisk is at 6.
        QTest::newRow("in place") << "xx\n\n  *a* b\n\nyy" << 4 << 8 << "6+5"
                                  << "6+1 8+1"
                                  << "7+1";
        QTest::newRow("note definition") << "[^ab]: t" << 0 << 8 << "0+8"
                                         << "0+2 4+2"
                                         << "2+2";
        // On the second line the marker and its space, units 6 and 7, are hidden. The two spaces
        // before them are not part of the markup range.
        QTest::newRow("quote markers") << "> a\n  > b" << 0 << 9 << "0+9"
                                       << "0+2 6+2"
                                       << "";
        QTest::newRow("reference") << "a[^1]" << 0 << 5 << "0+5"
                                   << "1+2 4+1"
                                   << "3+1";
    }

    void markupRangesAndRuns()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, length);
        QFETCH(QString, content);
        QFETCH(QString, markup);
        QFETCH(QString, runs);
        const auto block = ManuscriptMarkup::parseBlock(text, {from, length});
        // Stops the test here if nothing was parsed, before the lines below dereference the
        // result.
        QVERIFY(block);
        QCOMPARE(ranges({block->contentRange}), content);
        QCOMPARE(ranges(block->markupRanges), markup);
        std::vector<TextRange> runRanges;
        for (const auto &run : block->runs)
            runRanges.push_back(run.range);
        QCOMPARE(ranges(runRanges), runs);
    }

    // A block written before escapes takes the escapes that make it show
    // the same characters with the same emphasis and references now.
    void anUnescapedBlockShowsTheSameOnceEscaped_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("escaped");
        // Each backslash is doubled and the literal asterisk gets one of its own, so \* becomes
        // \\\*.
        QTest::newRow("backslashes and a lone asterisk")
            << u"Path C:\\new\\* old"_qs << u"Path C:\\\\new\\\\\\* old"_qs;
        // The first and last asterisks form a pair. The middle one follows a space, so it cannot
        // close and was shown as text; it is the only one that needs an escape.
        QTest::newRow("emphasis kept, a literal asterisk escaped")
            << u"Use a*b here, *really*."_qs << u"Use a*b here, \\*really*."_qs;
        // These asterisks already made emphasis without escapes, so they stay as they are.
        // Escaping them would change what the block shows.
        QTest::newRow("asterisks between digits make emphasis")
            << u"Multiply 5*3*2 now."_qs << u"Multiply 5*3*2 now."_qs;
        QTest::newRow("a reference kept, a bracket that is none escaped")
            << u"See[^2] and [^ x]"_qs << u"See[^2] and \\[^ x]"_qs;
        QTest::newRow("a label's backslash is the label's") << u"x[^a\\b]"_qs << u"x[^a\\b]"_qs;
        // A hash inside a heading needs no escape, but the backslash before it is doubled, or it
        // would now be hidden as an escape of the hash. The backslash at the end is doubled as
        // well.
        QTest::newRow("heading") << u"# Title \\# C:\\"_qs << u"# Title \\\\# C:\\\\"_qs;
        QTest::newRow("note definition") << u"[^1]: a\\b *c"_qs << u"[^1]: a\\\\b \\*c"_qs;
        QTest::newRow("quotation") << u"> a \\| b"_qs << u"> a \\\\| b"_qs;
        QTest::newRow("table") << u"| a\\* | b |"_qs << u"| a\\* | b |"_qs;
        // Spacing around the block is kept, so the result can take the place of the original text
        // without changing what surrounds it.
        QTest::newRow("spacing around") << u"  a\\b\n"_qs << u"  a\\\\b\n"_qs;
    }
    void anUnescapedBlockShowsTheSameOnceEscaped()
    {
        QFETCH(QString, block);
        QFETCH(QString, escaped);
        QCOMPARE(ManuscriptMarkup::escapingUnescapedBlock(block), escaped);
        // Checks the purpose as well as the spelling: the escaped block under today's rules must
        // show the same text and styles as the original read without escapes. A table is checked
        // by its spelling only.
        if (ManuscriptDisplay(escaped).kind.kind != BlockKind::table) {
            const ManuscriptDisplay now(escaped);
            QCOMPARE(now.text + u'|' + styleLetters(now), shownWithoutEscapes(block.trimmed()));
        }
    }

    // An empty range and one holding only spacing both give no block. This differs from
    // ManuscriptDisplay, which makes an empty paragraph from spacing alone.
    void emptyRangesParseToNothing()
    {
        QVERIFY(!ManuscriptMarkup::parseBlock(u"abc", {1, 0}));
        QVERIFY(!ManuscriptMarkup::parseBlock(u"a \t\n b", {1, 3}));
    }

    void linesSplitAtEveryBreak()
    {
        // The carriage return and the line feed each end a line, so the pair leaves an empty line
        // between them, at 2 with length 0.
        QCOMPARE(ranges(detail::lineRanges(u"a\r\nb")), QStringLiteral("0+1 2+0 3+1"));
        QCOMPARE(ranges(detail::lineRanges(u"ab")), QStringLiteral("0+2"));
    }

    void paragraphRanges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("location");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("expected");

        QTest::newRow("after the break") << "ab\n\ncd" << 4 << 0 << "4+2";
        // Position 3 lies between the two line breaks and touches the paragraphs on both sides, so
        // both are returned.
        QTest::newRow("inside the break") << "ab\n\ncd" << 3 << 0 << "0+2 4+2";
        QTest::newRow("at the start") << "ab\n\ncd" << 0 << 0 << "0+2";
        QTest::newRow("whole text") << "ab\n\ncd\n\nef" << 0 << 10 << "0+2 4+2 8+2";
        // Going back from 7, the search stops at the break before "cd" and starts the paragraph at
        // 6. Going forward from 0, the next row finds no break at the same place and returns all 8
        // units as one paragraph.
        QTest::newRow("carriage returns end the walk back") << "ab\r\n\r\ncd" << 7 << 0 << "6+2";
        QTest::newRow("carriage returns do not split forward") << "ab\r\n\r\ncd" << 0 << 8 << "0+8";
        // A location beyond the text is brought back to its end, so 9 in a text of two units still
        // finds the paragraph.
        QTest::newRow("location past the end") << "ab" << 9 << 0 << "0+2";
        QTest::newRow("empty") << "" << 0 << 0 << "";
    }

    void paragraphRanges()
    {
        QFETCH(QString, text);
        QFETCH(int, location);
        QFETCH(int, length);
        QFETCH(QString, expected);
        QCOMPARE(ranges(ManuscriptMarkup::paragraphRanges(text, {location, length})), expected);
    }

    void displayRanges_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("quote");
        QTest::addColumn<int>("location");
        QTest::addColumn<int>("length");

        // Display text: "A bold claim here." (bold at 2..6).
        const QString source = QStringLiteral("A **bold** claim here.");
        // The quote matches the source with its asterisks, and the match is mapped to the display,
        // where "bold claim" starts at 2 and has 10 units.
        QTest::newRow("with asterisks, in the source") << source << "**bold** claim" << 2 << 10;
        QTest::newRow("without, in the text") << source << " bold claim " << 2 << 10;
        // This quote is in neither the source nor the display text as written. It is found only
        // after its asterisk is removed.
        QTest::newRow("stray asterisk removed") << source << "bold* claim" << 2 << 10;
        // A location of -1 marks the rows where no range is expected; the length is then not read.
        QTest::newRow("empty quote") << source << "  \n" << -1 << -1;
        QTest::newRow("not there") << source << "nothing" << -1 << -1;
        QTest::newRow("only asterisks") << source << "***" << -1 << -1;
        // The sign does occur in the source, but none of its units are visible, so there is
        // nothing in the display to point at.
        QTest::newRow("only markup in the source") << QStringLiteral("# Title") << "# " << -1 << -1;
    }

    void displayRanges()
    {
        QFETCH(QString, source);
        QFETCH(QString, quote);
        QFETCH(int, location);
        QFETCH(int, length);
        const auto range = ManuscriptDisplay(source).displayRange(quote);
        if (location < 0) {
            QVERIFY(!range);
            return;
        }
        QVERIFY(range);
        QCOMPARE(*range, (TextRange{location, length}));
    }

    void sourceRangesMapToDisplay()
    {
        const ManuscriptDisplay display(QStringLiteral("A **bold** claim"));
        // Units 2 and 3 are the hidden asterisks, so the range has no display counterpart.
        QCOMPARE(display.displayRangeForSource({2, 2}), std::nullopt);
        QCOMPARE(display.displayRangeForSource({0, 0}), std::nullopt);
        // Source units 3 to 6 are one asterisk and "bol". The hidden unit drops out, leaving three
        // display units from 2.
        QCOMPARE(display.displayRangeForSource({3, 4}), (TextRange{2, 3}));
        // A range that runs past the end of the source is cut to what exists, here the 12 units of
        // "A bold claim".
        QCOMPARE(display.displayRangeForSource({0, 100}), (TextRange{0, 12}));
    }

    // Many unclosed runs: each opening run of a length searches once; the
    // result matches the rule (every run stays literal).
    void manyUnclosedRunsStayLiteral()
    {
        // Every run here follows a space or starts the text, so none can close. That leaves 4000
        // openers, and if each searched to the end there would be about eight million run visits.
        QString source;
        for (int i = 0; i < 2000; ++i)
            source += QStringLiteral("*a **b ");
        source += QStringLiteral("end");
        const ManuscriptDisplay display(source);
        QCOMPARE(display.text, source.trimmed());
        QVERIFY(std::all_of(display.styles.begin(), display.styles.end(), [](InlineStyle s) { return s.isEmpty(); }));
    }

    // A remembered failure never hides a closer that a later run of another
    // length has.
    void rememberedFailuresAreKeptPerLength()
    {
        // The first asterisk finds no closer of length one. That failure must not stop the search
        // for a run of two, which does have its closer, so only "c" is bold.
        const ManuscriptDisplay display(QStringLiteral("*a *b **c** *d"));
        QCOMPARE(display.text, QStringLiteral("*a *b c *d"));
        QCOMPARE(styleLetters(display), QStringLiteral("......b..."));
    }
};

QTEST_GUILESS_MAIN(ManuscriptMarkupTest)
#include "tst_manuscript_markup.moc"
