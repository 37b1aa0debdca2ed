// The editor's paragraph table following edits: wherever it follows one it
// equals a table built afresh from the edited text, and it follows typing
// inside a paragraph without being built again.

#include "composition/editor/ParagraphOffsetTable.h"

#include <QTest>

using namespace scrivet;

namespace {

// Five pieces, of which the third is blank, make four paragraphs. The third paragraph holds a
// single line feed, and the last is preceded by three, the third of which belongs to its own
// piece. The rows below rely on these shapes.
const QString draft = QStringLiteral("The boat left before the light.\n\n"
                                     "My father never said where.\n\n   \n\n"
                                     "Years later\nI found the logbook.\n\n\nA last line");

// Comparing the counts first keeps the index valid for both tables in the loop.
bool sameTable(const ParagraphOffsetTable &a, const ParagraphOffsetTable &b)
{
    if (a.count() != b.count())
        return false;
    for (int i = 0; i < a.count(); ++i) {
        if (a.chunk(i) != b.chunk(i))
            return false;
    }
    return true;
}

} // namespace

class TestParagraphOffsetTable : public QObject {
    Q_OBJECT

private slots:
    void followsEditsLikeAFreshTable_data()
    {
        QTest::addColumn<qsizetype>("position");
        QTest::addColumn<qsizetype>("removed");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<bool>("follows");

        // Positions are looked up rather than written as numbers, so the rows keep their places if
        // wording elsewhere in the draft changes. Here they are 33, 62, 67 and 102.
        const qsizetype second = draft.indexOf(QStringLiteral("My father"));
        const qsizetype blank = draft.indexOf(QStringLiteral("   "));
        const qsizetype years = draft.indexOf(QStringLiteral("Years"));
        const qsizetype last = draft.indexOf(QStringLiteral("A last"));
        QTest::newRow("a letter in a paragraph") << second + 3 << qsizetype(0) << QStringLiteral("x") << true;
        // The position is 31, just before the separator's two line feeds, and still belongs to the
        // first paragraph. One unit further, at 32, the same kind of insertion breaks the
        // separator and joins two paragraphs.
        QTest::newRow("a letter at a paragraph's end") << second - 2 << qsizetype(0) << QStringLiteral("!") << true;
        QTest::newRow("a letter at a paragraph's start") << second << qsizetype(0) << QStringLiteral("A") << true;
        QTest::newRow("a word deleted") << second + 3 << qsizetype(7) << QString() << true;
        QTest::newRow("a letter at the very end") << draft.size() << qsizetype(0) << QStringLiteral(".") << true;
        QTest::newRow("a letter at the very start") << qsizetype(0) << qsizetype(0) << QStringLiteral("\"") << true;
        QTest::newRow("between the separator's line feeds")
            << second - 1 << qsizetype(0) << QStringLiteral("x") << false;
        // One line feed inside a paragraph would not split it, yet the table declines to follow.
        // The same holds for deleting one in the next row, so a refusal does not prove that the
        // paragraphs changed.
        QTest::newRow("a line feed typed") << second + 3 << qsizetype(0) << QStringLiteral("\n") << false;
        QTest::newRow("a single line feed deleted") << years + 11 << qsizetype(1) << QString() << false;
        QTest::newRow("the text between two line feeds deleted") << blank << qsizetype(3) << QString() << false;
        // The letter turns the blank piece into a paragraph, which would move the indexes of the
        // ones after it.
        QTest::newRow("a letter in a blank piece") << blank + 1 << qsizetype(0) << QStringLiteral("x") << false;
        // The last piece becomes white space, so its paragraph disappears from the count.
        QTest::newRow("a paragraph emptied") << last << draft.size() - last << QStringLiteral(" ") << false;
        QTest::newRow("after three line feeds") << last << qsizetype(0) << QStringLiteral("Z") << true;
    }

    void followsEditsLikeAFreshTable()
    {
        QFETCH(qsizetype, position);
        QFETCH(qsizetype, removed);
        QFETCH(QString, inserted);
        QFETCH(bool, follows);

        ParagraphOffsetTable table(draft);
        // Kept to show that a refused edit leaves the table exactly as it was, so the caller can
        // still rely on its old contents until it builds a new one.
        const ParagraphOffsetTable before = table;
        // This has to be read from the draft before the edit, since the edited text no longer
        // contains the removed characters.
        const bool removedLineFeed = QStringView(draft).sliced(position, removed).contains(u'\n');
        const QString edited = QString(draft).replace(position, removed, inserted);
        // The table is handed the text after the edit, while position and removed length describe
        // the text before it.
        QCOMPARE(table.followEdit(edited, position, removed, inserted.size(), removedLineFeed), follows);
        QVERIFY(sameTable(table, follows ? ParagraphOffsetTable(edited) : before));
    }

    // Typing and deleting key by key: each key is followed, and the table
    // stays equal to a fresh one.
    void followsTyping()
    {
        QString text = draft;
        ParagraphOffsetTable table(text);
        qsizetype caret = text.indexOf(QStringLiteral("later"));
        for (const QChar key : QStringLiteral("much ")) {
            text.insert(caret, key);
            // The key was inserted at the old caret, so that value is passed before the caret
            // moves on.
            QVERIFY(table.followEdit(text, caret++, 0, 1, false));
            QVERIFY(sameTable(table, ParagraphOffsetTable(text)));
        }
        // Eight deletions take back the five typed characters and then three of the original ones,
        // leaving "Yealater", so the edits stay inside one paragraph.
        for (int i = 0; i < 8; ++i) {
            // The caret moves first, as with backspace, so it names the place where the removed
            // character stood.
            text.remove(--caret, 1);
            QVERIFY(table.followEdit(text, caret, 1, 0, false));
            QVERIFY(sameTable(table, ParagraphOffsetTable(text)));
        }
    }

    // A quote of the writer's characters lights the stored text that shows
    // them, escapes and all.
    void aQuoteOfTheWritersCharactersFindsItsStoredRange()
    {
        const QString text = QStringLiteral("Opening.\n\nMultiply 5\\*3\\*2 now.");
        const ParagraphOffsetTable table(text);
        const std::optional<TextRange> range = table.range(1, QStringLiteral("5*3*2"), text);
        QVERIFY(range);
        // The quote has five characters but the stored range has seven, because the two
        // backslashes are included. It starts at 19, after "Opening.", two line feeds and
        // "Multiply ".
        QCOMPARE(text.mid(range->location, range->length), QStringLiteral("5\\*3\\*2"));
    }
};

QTEST_MAIN(TestParagraphOffsetTable)
#include "tst_paragraph_offset_table.moc"
