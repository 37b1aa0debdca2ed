/*
 * Checks how note markers such as [^2] are found in a draft, how findings are grouped by note, and
 * how a paragraph table turns indexes and quotes into text ranges. The marker tests hand
 * NoteAnchorMap::locations a set of note numbers and a text; editorNoteMarks and
 * noteFindingSummary get findings built by anchorFinding. The table tests take the plain text
 * functions as the reference that ParagraphOffsetTable must match. Ranges count UTF-16 units from
 * the start of the whole text, not of the paragraph.
 */
#include "composition/editor/EditorNoteMarks.h"
#include "composition/editor/ParagraphOffsetTable.h"
#include "composition/text/DraftScope.h"
#include "composition/text/ParagraphText.h"
#include "core/Text.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace scrivet;
using NoteAnchorMap::Citation;
using NoteAnchorMap::Definition;

namespace {

// The id is derived from the number and summary, so it is the same on every run, and two findings
// that share number 2 still differ because "2a" and "2b" are hashed. The note is not part of the
// hash.
EditorNoteFinding anchorFinding(int number, int note, const QString &summary = {})
{
    return {QUuid::createUuidV5(QUuid(), QString::number(number) + summary), number, note, summary, {}};
}

// Takes the first occurrence at or after `from`, so `part` must be long enough to be unique. A
// part that does not occur gives location -1 instead of failing here.
TextRange rangeOf(const QString &text, const QString &part, qsizetype from = 0)
{
    return {text.indexOf(part, from), part.size()};
}

} // namespace

class NoteAnchorMapTest : public QObject {
    Q_OBJECT

private slots:
    void definitionsAndCitations()
    {
        const QString text = QStringLiteral("Opening[^2] line.\n\n[^2]: The note, citing [^2].\n\n"
                                            "Middle [^2]: not a definition.\n\n[^2]: A second definition.");
        const auto found = NoteAnchorMap::locations({2}, text);
        QCOMPARE(found.size(), size_t(1));
        const NoteAnchorMap::Location &note = found.at(2);
        // The definition is the whole trimmed paragraph; a later one is ignored
        // and references inside definitions are not collected.
        QCOMPARE(note.definition, (Definition{1, rangeOf(text, QStringLiteral("[^2]: The note, citing [^2]."))}));
        // Of the five markers for note 2, one counts: the two that open a paragraph are
        // definitions, the one inside the first definition is skipped, and "Middle [^2]:" is ruled
        // out by its colon.
        QCOMPARE(note.citations.size(), size_t(1));
        const qsizetype marker = text.indexOf(QStringLiteral("[^2]"));
        // The marker starts at 7, after "Opening", so the marker range is {7, 4} and the label
        // range, past "[^", is {9, 1}.
        QCOMPARE(note.citations[0], (Citation{0, TextRange{marker + 2, 1}, TextRange{marker, 4}}));
    }

    void labels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("citations");
        QTest::newRow("space inside") << QStringLiteral("A [^ 2] b") << 0;
        QTest::newRow("back to back") << QStringLiteral("A [^2][^2] b") << 2;
        // Labels are matched as written, not by numeric value, so 02 does not cite note 2.
        QTest::newRow("leading zero") << QStringLiteral("A [^02] b") << 0;
        QTest::newRow("other note") << QStringLiteral("A [^3] b") << 0;
        QTest::newRow("followed by colon") << QStringLiteral("A [^2]: b") << 0;
    }
    void labels()
    {
        QFETCH(QString, text);
        QFETCH(int, citations);
        const auto found = NoteAnchorMap::locations({2}, text);
        // A note that is not found may have no entry at all, so the count is checked before at()
        // is used.
        const int count = found.count(2) ? int(found.at(2).citations.size()) : 0;
        QCOMPARE(count, citations);
    }

    void paragraphNumbersSkipBlankPieces()
    {
        // Splitting at double line feeds leaves a third line feed at the head of "Second" and a
        // piece of three spaces. That blank piece takes no number, so "Third" is paragraph 2, not
        // 3.
        const QString text = QStringLiteral("First.\n\n\nSecond [^1].\n\n   \n\nThird [^1].");
        const auto found = NoteAnchorMap::locations({1}, text);
        QCOMPARE(found.at(1).citations.size(), size_t(2));
        QCOMPARE(found.at(1).citations[0].paragraph, 1);
        QCOMPARE(found.at(1).citations[1].paragraph, 2);
    }

    void emojiCountsItsUnits()
    {
        // The emoji is a surrogate pair filling units 0 and 1, which puts the marker at 8 and its
        // label at 10. Counting characters would give 7 and 9.
        const QString text = QStringLiteral("\U0001F600 cite [^4].");
        const auto found = NoteAnchorMap::locations({4}, text);
        QCOMPARE(found.at(4).citations[0].markerRange, (TextRange{8, 4}));
        QCOMPARE(found.at(4).citations[0].labelRange, (TextRange{10, 1}));
    }

    void marks()
    {
        const QString text = QStringLiteral("Body [^1] and [^2].\n\n[^3]: Defined, never cited.");
        // The findings are deliberately out of order: marks must come back sorted by note, and
        // findings within a mark by number, with the two numbered 2 staying a before b.
        const QList<EditorNoteFinding> findings{
            anchorFinding(5, 2, QStringLiteral("e")), anchorFinding(2, 2, QStringLiteral("a")),
            anchorFinding(2, 2, QStringLiteral("b")), anchorFinding(1, 3), anchorFinding(7, 9)};
        const std::vector<EditorNoteMark> marks = editorNoteMarks(findings, text);
        // Note 1 has no findings, note 9 is not in the text.
        QCOMPARE(marks.size(), size_t(2));
        QCOMPARE(marks[0].note, 2);
        QCOMPARE(marks[0].findings.size(), 3);
        QCOMPARE(marks[0].findings[0].summary, QStringLiteral("a"));
        QCOMPARE(marks[0].findings[1].summary, QStringLiteral("b"));
        QCOMPARE(marks[0].findings[2].number, 5);
        // Note 2 is cited but not defined and note 3 is the reverse; either one is enough for a
        // mark.
        QVERIFY(!marks[0].definition);
        QCOMPARE(marks[0].citations.size(), size_t(1));
        QCOMPARE(marks[1].note, 3);
        QVERIFY(marks[1].citations.empty());
        QCOMPARE(marks[1].definition->paragraph, 1);
        // Markers in the text give no marks by themselves; without findings the result is empty.
        QVERIFY(editorNoteMarks({}, text).empty());
    }

    void summary()
    {
        const QList<EditorNoteFinding> findings{anchorFinding(3, 2, QStringLiteral("Source is thin")),
                                                anchorFinding(5, 2, QStringLiteral("Page missing"))};
        QCOMPARE(noteFindingSummary(2, findings),
                 QStringLiteral("Note 2 \u2014 Critique:\n3. Source is thin\n5. Page missing"));
    }

    // The editor's table answers as the text functions do, without walking
    // graphemes.
    void offsetTableAgreesWithTheTextFunctions()
    {
        // The fixed seed makes every run build the same texts, so a failing round can be repeated.
        QRandomGenerator random(44);
        const QStringList pieces{QStringLiteral("a"),    QStringLiteral(" "),    QStringLiteral("\n"),
                                 QStringLiteral("\n\n"), QStringLiteral("word"), QStringLiteral("\u00E9")};
        for (int round = 0; round < 300; ++round) {
            QString text;
            // The length runs from 0 to 11 pieces, so the empty text can come up, as can runs of
            // line feeds made from neighbouring pieces.
            const int length = random.bounded(12);
            for (int i = 0; i < length; ++i)
                text += pieces[random.bounded(int(pieces.size()))];
            const ParagraphOffsetTable table(text);
            QCOMPARE(table.count(), int(text::splitIntoParagraphs(text).size()));
            // The end offset is included because a caret can stand after the last character.
            for (qsizetype offset = 0; offset <= text.size(); ++offset)
                QCOMPARE(table.indexAt(offset), text::paragraphIndexAtUtf16Offset(offset, text));
            // Starts at -1 and goes one past the last paragraph, so both sides must also agree on
            // indexes that name no paragraph.
            for (int index = -1; index <= table.count(); ++index) {
                QCOMPARE(table.range(index, std::nullopt, text), paragraphTextRange(index, std::nullopt, text));
                QCOMPARE(table.range(index, QStringLiteral("a"), text),
                         paragraphTextRange(index, QStringLiteral("a"), text));
            }
        }
    }

    void quoteOffsetPicksTheOccurrence()
    {
        const QString text = QStringLiteral("Intro.\n\nIt is worth noting that, as is worth noting, it is.");
        const ParagraphOffsetTable table(text);
        // The offset is relative to the paragraph, which starts at 8. Searching from 10 passes the
        // first occurrence at 6 and finds the one at 31, so the expected range in the whole text
        // is {39, 12}.
        const qsizetype second = QStringView(text).mid(8).indexOf(QStringLiteral("worth noting"), 10);
        QCOMPARE(table.range(1, QStringLiteral("worth noting"), text, second), (TextRange{8 + second, 12}));
        // Without an offset, or with one where the quote does not stand: the first.
        const TextRange first{text.indexOf(QStringLiteral("worth noting")), 12};
        QCOMPARE(table.range(1, QStringLiteral("worth noting"), text), first);
        // Offset 3 falls on "is", where the quote does not start, so the answer goes back to the
        // first occurrence at 14 and not to the nearest one after the offset.
        QCOMPARE(table.range(1, QStringLiteral("worth noting"), text, 3), first);
    }
};

QTEST_GUILESS_MAIN(NoteAnchorMapTest)
#include "tst_note_anchor_map.moc"
