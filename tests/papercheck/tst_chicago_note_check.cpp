/*
 * Checks which flags a paper's notes raise under Chicago style, comparing the complete message
 * texts. Most cases are rows of small Markdown bodies, which messages() parses into a PaperOutline
 * and passes to ChicagoNoteCheck::flags(). Since whole lists are compared, a row also fails on an
 * extra flag or a changed order. Two further tests cover what a flag carries besides its message
 * and how a citation is shortened for display.
 */
#include "papercheck/core/ChicagoNoteCheck.h"

#include <QTest>

using namespace scrivet;

namespace {

QStringList messages(const QString &body)
{
    QStringList result;
    for (const auto &flag : ChicagoNoteCheck::flags(PaperOutline(body)))
        result.append(flag.message);
    return result;
}

} // namespace

class TestChicagoNoteCheck : public QObject {
    Q_OBJECT

private slots:
    void flags_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("expected");
        // The marker has no definition, so there is no note text to examine and nothing is
        // flagged.
        QTest::newRow("no definitions") << QStringLiteral("Text [^1].") << QStringList();
        // Notes are ordered by their first marker in the text, not by number or by definition.
        // Here [^2] stands before [^1], so note 2 is the first note and its "Ibid." has nothing to
        // refer to.
        QTest::newRow("ibid first by reference order")
            << QStringLiteral("A [^2] b [^1].\n\n[^1]: Smith, *A Book* (2001), 4.\n\n[^2]: *Ibid.*, 5.")
            << QStringList{QStringLiteral(
                   "Note 2 opens with “Ibid.” but is the first note, so there is no source for it to repeat.")};
        // The semicolon splits note 1 into two citations, Smith and Jones, so "Ibid." could mean
        // either one.
        QTest::newRow("ibid after two sources")
            << QStringLiteral("A [^1] b [^2].\n\n[^1]: Smith (2001), 4; Jones (1999), 7.\n\n[^2]: Ibid., 5.")
            << QStringList{QStringLiteral("Note 2 says “Ibid.” after note 1, which cites 2 sources. Chicago uses a "
                                          "short-form citation here.")};
        // The part after the semicolon has no year and does not count as a source, which leaves
        // one for "Ibid." to repeat.
        QTest::newRow("ibid after one source with a year")
            << QStringLiteral("A [^1] b [^2].\n\n[^1]: Smith (2001), 4; see also the archive.\n\n[^2]: Ibid., 5.")
            << QStringList();
        QTest::newRow("semicolon inside parentheses does not split")
            << QStringLiteral("A [^1] b [^2].\n\n[^1]: Smith (ed.; 2001), 4.\n\n[^2]: Ibid., 5.") << QStringList();
        // Both citations in the note lack a page, but just the first is reported. Its label stops
        // after six words, so "Again (2001)" is cut.
        QTest::newRow("missing locator once per note")
            << QStringLiteral("A [^1].\n\n[^1]: Jane Smith, The Long Road Home Again (2001); Bo Li, Other (1999).")
            << QStringList{QStringLiteral("Note 1 cites “Jane Smith, The Long Road Home…” with no page number.")};
        // Four ways to give a page: a number after a comma, a Roman numeral after a colon, a range
        // after "pp." and "at p.".
        QTest::newRow("locators accepted")
            << QStringLiteral("A [^1] [^2] [^3] [^4].\n\n[^1]: Smith (2001), 45.\n\n[^2]: Smith (2002): xii.\n\n"
                              "[^3]: Smith (2003), pp. 3–4.\n\n[^4]: Smith (2004) at p. 9.")
            << QStringList();
        QTest::newRow("web and yearless citations skipped")
            << QStringLiteral("A [^1].\n\n[^1]: https://example.org (2001); Smith, no year.") << QStringList();
        // An italic title is preferred as the label over the first words of the citation. It keeps
        // its asterisks in the message, in place of quotation marks.
        QTest::newRow("italic label") << QStringLiteral("A [^1].\n\n[^1]: Smith, *A Book* (2001).")
                                      << QStringList{QStringLiteral("Note 1 cites *A Book* with no page number.")};
        QTest::newRow("five words without ellipsis")
            << QStringLiteral("A [^1].\n\n[^1]: One two three four (2001).")
            << QStringList{QStringLiteral("Note 1 cites “One two three four (2001).” with no page number.")};
        // Notes 1 and 4 differ in the page alone, 4 against 9, and still count as the same
        // citation. The label ends in an ellipsis although nothing is cut, because the citation
        // has exactly six words.
        QTest::newRow("repeated full citation")
            << QStringLiteral("A [^1] [^2] [^3] [^4].\n\n[^1]: Jane Smith, Long Roads (2001), 4.\n\n"
                              "[^2]: Other, Thing Two (1999), 3.\n\n[^3]: Third, Source (1998), 2.\n\n"
                              "[^4]: Jane Smith, Long Roads (2001), 9.")
            << QStringList{QStringLiteral("Note 4 repeats the full citation of “Jane Smith, Long Roads (2001), 9.…” "
                                          "from note 1. Chicago uses the short form after the first citation.")};
        // Both notes cite the same work, but "Li, Ro" is too short a beginning to be taken as
        // proof of that.
        QTest::newRow("short heads are never compared")
            << QStringLiteral("A [^1] [^2].\n\n[^1]: Li, Ro (2001), 4.\n\n[^2]: Li, Ro (2001), 9.") << QStringList();
        // The title stands in plain type twice in the note and is reported once.
        QTest::newRow("unitalicised title")
            << QStringLiteral("We read *The Long Walk Home* closely [^1].\n\n[^1]: See The Long Walk Home and The "
                              "Long Walk Home again.")
            << QStringList{QStringLiteral(
                   "Note 1 gives “The Long Walk Home” in plain type; the paper italicizes it elsewhere.")};
        // In note 3 the title is merely the beginning of "Homeward", so a match must also end
        // where a word ends.
        QTest::newRow("quoted, italic or inside a word is fine")
            << QStringLiteral("We read *The Long Walk Home* [^1] [^2] [^3].\n\n[^1]: See “The Long Walk Home”.\n\n"
                              "[^2]: See *The Long Walk Home*.\n\n[^3]: See The Long Walk Homeward.")
            << QStringList();
        // One title is the beginning of the other, so each must be matched on its own. The flags
        // follow the order in which the paper italicizes the titles, Homeward first, although the
        // note names them the other way round.
        QTest::newRow("titles sharing their first words, in the paper's order")
            << QStringLiteral("We read *The Long Walk Homeward* and *The Long Walk Home* [^1].\n\n[^1]: See The Long "
                              "Walk Home, then The Long Walk Homeward.")
            << QStringList{
                   QStringLiteral(
                       "Note 1 gives “The Long Walk Homeward” in plain type; the paper italicizes it elsewhere."),
                   QStringLiteral(
                       "Note 1 gives “The Long Walk Home” in plain type; the paper italicizes it elsewhere."),
               };
        // The correct italic use comes first in the note and must not end the search for a plain
        // one.
        QTest::newRow("a title found again after an italic one")
            << QStringLiteral("We read *The Long Walk Home* [^1].\n\n[^1]: See *The Long Walk Home* and The Long "
                              "Walk Home.")
            << QStringList{QStringLiteral(
                   "Note 1 gives “The Long Walk Home” in plain type; the paper italicizes it elsewhere.")};
        // Flags are grouped by note, then by kind: both flags of note 1, "Ibid." before the plain
        // title, come ahead of the missing page in note 2.
        QTest::newRow("flags grouped by note in kind order")
            << QStringLiteral("We read *The Long Walk Home* [^1] [^2].\n\n[^1]: Ibid. The Long Walk Home.\n\n"
                              "[^2]: Jane Smith, Long Roads (2001).")
            << QStringList{
                   QStringLiteral(
                       "Note 1 opens with “Ibid.” but is the first note, so there is no source for it to repeat."),
                   QStringLiteral(
                       "Note 1 gives “The Long Walk Home” in plain type; the paper italicizes it elsewhere."),
                   QStringLiteral("Note 2 cites “Jane Smith, Long Roads (2001).” with no page number."),
               };
    }

    void flags()
    {
        QFETCH(QString, body);
        QFETCH(QStringList, expected);
        QCOMPARE(messages(body), expected);
    }

    void flagPointsAtTheDefinition()
    {
        const auto flags =
            ChicagoNoteCheck::flags(PaperOutline(QStringLiteral("A [^1].\n\nB.\n\n[^1]: Smith (2001).")));
        QCOMPARE(flags.size(), size_t(1));
        // Paragraphs count from zero: "A" is 0, "B." is 1 and the definition is 2. The flag points
        // there and not at the marker in paragraph 0.
        QCOMPARE(flags.front().paragraph, 2);
        QCOMPARE(flags.front().kind, PaperCheck::NoteFlag::Kind::missingLocator);
        // The identity joins the kind, the note number and the message with hyphens. The 1 is the
        // note, as the paragraph is 2.
        QCOMPARE(flags.front().identity(),
                 QStringLiteral("missingLocator-1-Note 1 cites “Smith (2001).” with no page number."));
    }

    void citationLabels_data()
    {
        QTest::addColumn<QString>("citation");
        QTest::addColumn<QString>("label");
        // The ellipsis depends on reaching six words, not on whether something was left out: six
        // words get one, five do not. An empty citation still gets its quotation marks.
        QTest::newRow("seven words") << QStringLiteral("a b c d e f g") << QStringLiteral("“a b c d e f…”");
        QTest::newRow("six words") << QStringLiteral("a b c d e f") << QStringLiteral("“a b c d e f…”");
        QTest::newRow("five words") << QStringLiteral("a b c d e") << QStringLiteral("“a b c d e”");
        QTest::newRow("empty") << QString() << QStringLiteral("“”");
    }

    void citationLabels()
    {
        QFETCH(QString, citation);
        QFETCH(QString, label);
        QCOMPARE(ChicagoNoteCheck::citationLabel(citation), label);
    }
};

QTEST_GUILESS_MAIN(TestChicagoNoteCheck)
#include "tst_chicago_note_check.moc"
