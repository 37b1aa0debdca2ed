/*
 * Pins down how a draft body becomes numbered text with its notes set beside the paragraphs that
 * cite them, and how a prior reading is rendered as a block for a repeat reading. The numbering
 * table pairs a raw body with the exact output and two counts, and one numberedDraft() call must
 * satisfy all three. The other tests check the note lookups that go with the numbering and the
 * optional parts of the re-reading block. The tests share no state.
 */
#include "critique/engine/CritiqueAnchor.h"
#include "critique/engine/NumberedDraft.h"

#include <QtTest>

using namespace scrivet;

class tst_numbered_draft : public QObject {
    Q_OBJECT

private slots:
    // Qt Test feeds these rows to the slot of the same name without _data, so the two must be
    // renamed together.
    void numbering_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("paragraphs");
        QTest::addColumn<int>("bodyParagraphs");
        // The two definitions count as paragraphs, which gives 4 in total against 2 in the body.
        QTest::newRow("example") << QStringLiteral("A claim.[^a]\n\nMiddle.\n\n[^a]: Source A.\n\n[^b]: Source B.")
                                 << QStringLiteral("[\u00b60] A claim.[^a]\n[Note a, cited here: Source A.]\n\n"
                                                   "[\u00b61] Middle.\n\n[Note b, not cited in the body: Source B.]")
                                 << 4 << 2;
        // A definition uses up a number without printing it: [^x] is paragraph 1, so the next body
        // paragraph is ¶2. The note is repeated under both citing paragraphs, but once per
        // paragraph even when the marker occurs twice.
        QTest::newRow("definition between body paragraphs")
            << QStringLiteral("One.\n\n[^x]:  X text \n\nTwo cites[^x] and[^x] again.\n\nThree cites[^x].")
            << QStringLiteral("[\u00b60] One.\n\n[\u00b62] Two cites[^x] and[^x] again.\n[Note x, cited here: X "
                              "text]\n\n[\u00b63] Three cites[^x].\n[Note x, cited here: X text]")
            << 4 << 3;
        // A marker directly before a colon is no citation even in mid-sentence, so 3 gets no note
        // line while 9 gets the placeholder.
        QTest::newRow("marker before a colon, missing note")
            << QStringLiteral("Note[^3]: not a citation, but [^9] is.")
            << QStringLiteral("[\u00b60] Note[^3]: not a citation, but [^9] is.\n[Note 9, cited here: (no note text "
                              "found for this marker)]")
            << 1 << 1;
        // A citation inside a note does not make the other note cited, and uncited notes follow in
        // the order they are defined.
        QTest::newRow("cited only from a note; uncited by definition order")
            << QStringLiteral("Body.\n\n[^z]: Zed cites [^a].\n\n[^a]: Aye.")
            << QStringLiteral("[\u00b60] Body.\n\n[Note z, not cited in the body: Zed cites [^a].]\n\n[Note a, not "
                              "cited in the body: Aye.]")
            << 3 << 1;
        QTest::newRow("malformed definitions are body")
            << QStringLiteral("[^a b]: spaced\n\n[^]: empty\n\n[^c] no colon")
            << QStringLiteral("[\u00b60] [^a b]: spaced\n\n[\u00b61] [^]: empty\n\n[\u00b62] [^c] no colon\n[Note c, "
                              "cited here: (no note text found for this marker)]")
            << 3 << 3;
        // Both definitions still count as paragraphs, though the first one's text is dropped.
        QTest::newRow("later definition wins")
            << QStringLiteral("A[^n].\n\n[^n]: first\n\n[^n]: second")
            << QStringLiteral("[\u00b60] A[^n].\n[Note n, cited here: second]") << 3 << 1;
    }
    void numbering()
    {
        QFETCH(QString, body);
        QFETCH(QString, text);
        QFETCH(int, paragraphs);
        QFETCH(int, bodyParagraphs);
        const NumberedDraft draft = numberedDraft(body);
        QCOMPARE(draft.text, text);
        QCOMPARE(draft.paragraphCount, paragraphs);
        QCOMPARE(draft.bodyParagraphCount, bodyParagraphs);
    }

    void noteIndex()
    {
        // Indexes run over all paragraphs: A is 0 and B is 1, so the definitions sit at 2 and 3.
        const NumberedDraft draft = numberedDraft(QStringLiteral("A.[^a]\n\nB.\n\n[^a]: x\n\n[^b]: y"));
        QCOMPARE(draft.noteParagraphIndex, (QHash<QString, int>{{QStringLiteral("a"), 2}, {QStringLiteral("b"), 3}}));
        // Labels come in order of first use without repeats; a label with a space and a marker
        // before a colon are skipped.
        QCOMPARE(citedNoteLabels(QStringLiteral("[^b] [^a] [^b] [^ c] [^d]:")),
                 (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    }

    void rereadingBlock()
    {
        CritiqueAnchor anchor{QStringLiteral("Verdict."),
                              {QStringLiteral("First."), QStringLiteral("Second.")},
                              QStringLiteral("Core."),
                              {{QStringLiteral("c2"), QStringLiteral("Evidence"), QStringLiteral("Proficient")}}};
        const QString block = CritiqueAnchor::rereadingBlock(anchor);
        QVERIFY(block.startsWith(QStringLiteral("Anchored re-reading \u2014 a prior reading of this exact draft")));
        QVERIFY(block.endsWith(QStringLiteral(
            "rather than silently diverging.\n\nStructural verdict: Verdict.\nSeverity-ordered issues (most "
            "load-bearing first):\n1. First.\n2. Second.\nRecipient core (the reader's stance toward the objective, "
            "primary emotional valence, and top reactions): Core.\nPrior rubric levels (estimates on this same text "
            "\u2014 keep each unless you say why it moves):\n- Evidence (id=\"c2\"): Proficient")));
        // With the lists and the core empty, their headings must go too, so the block ends at the
        // verdict.
        const QString bare = CritiqueAnchor::rereadingBlock({QStringLiteral("V."), {}, {}, {}});
        QVERIFY(bare.endsWith(QStringLiteral("silently diverging.\n\nStructural verdict: V.")));
    }
};

QTEST_GUILESS_MAIN(tst_numbered_draft)
#include "tst_numbered_draft.moc"
