// The word count kept paragraph by paragraph: after edits of every kind it
// equals a count of the whole text, and only the changed paragraphs are
// counted again.

#include "composition/text/ParagraphWordTally.h"
#include "composition/text/TextEditJournal.h"
#include "core/Text.h"

#include <QRandomGenerator>
#include <QTest>

using namespace scrivet;

namespace {

const QString draft = QStringLiteral("The boat left before the light came up.\n\n"
                                     "My father never said where he was going.\n\n"
                                     "Years later I found the logbook \u2014 a tapestry of small weathers.\n\n"
                                     "The boat left before the light came up.");

qsizetype wholeCount(const QString &text)
{
    return text::splitIntoWords(text).size();
}

} // namespace

class TestParagraphWordTally : public QObject {
    Q_OBJECT

private slots:
    void equalsAWholeRecountAfterEdits_data()
    {
        QTest::addColumn<qsizetype>("position");
        QTest::addColumn<qsizetype>("removed");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<qsizetype>("recounted");

        const qsizetype second = draft.indexOf(QStringLiteral("My father"));
        const qsizetype third = draft.indexOf(QStringLiteral("Years"));
        QTest::newRow("a letter typed") << second + 2 << qsizetype(0) << QStringLiteral("y") << qsizetype(1);
        QTest::newRow("a space splits a word") << second + 5 << qsizetype(0) << QStringLiteral(" ") << qsizetype(1);
        QTest::newRow("a space joins two words") << second + 2 << qsizetype(1) << QString() << qsizetype(1);
        QTest::newRow("a new paragraph at the top")
            << qsizetype(0) << qsizetype(0) << QStringLiteral("A new opening.\n\n") << qsizetype(1);
        QTest::newRow("a paragraph split in two")
            << third - 4 << qsizetype(0) << QStringLiteral("\n\nAnd then") << qsizetype(2);
        QTest::newRow("two paragraphs joined") << second - 2 << qsizetype(2) << QStringLiteral(" ") << qsizetype(1);
        QTest::newRow("a paragraph deleted") << second << third - second << QString() << qsizetype(0);
        QTest::newRow("a paste of several paragraphs")
            << third << qsizetype(0) << QStringLiteral("One two.\n\nThree four five.\n\n") << qsizetype(2);
        QTest::newRow("a single line break") << second + 9 << qsizetype(1) << QStringLiteral("\n") << qsizetype(1);
        QTest::newRow("three line feeds") << second - 2 << qsizetype(0) << QStringLiteral("\n") << qsizetype(1);
        QTest::newRow("everything replaced")
            << qsizetype(0) << draft.size() << QStringLiteral("Only this.") << qsizetype(1);
        QTest::newRow("everything deleted") << qsizetype(0) << draft.size() << QString() << qsizetype(0);
        QTest::newRow("an emoji and a no-break space")
            << second << qsizetype(0) << QStringLiteral("\U0001F30A\u00A0wave ") << qsizetype(1);
        QTest::newRow("the repeated paragraph edited")
            << draft.lastIndexOf(QStringLiteral("light")) << qsizetype(5) << QStringLiteral("dark") << qsizetype(1);
    }

    void equalsAWholeRecountAfterEdits()
    {
        QFETCH(qsizetype, position);
        QFETCH(qsizetype, removed);
        QFETCH(QString, inserted);
        QFETCH(qsizetype, recounted);

        ParagraphWordTally tally;
        QCOMPARE(tally.count(draft), wholeCount(draft));
        QCOMPARE(tally.lastRecounted(), qsizetype(3));
        const QString edited = QString(draft).replace(position, removed, inserted);
        QCOMPARE(tally.count(edited), wholeCount(edited));
        QCOMPARE(tally.lastRecounted(), recounted);
        // Undone: the original paragraphs were forgotten only where they left.
        QCOMPARE(tally.count(draft), wholeCount(draft));
        QCOMPARE(tally.count(draft), wholeCount(draft));
        QCOMPARE(tally.lastRecounted(), qsizetype(0));
    }

    // A long run of edits typed one key at a time, checked at every key.
    void followsTypingKeyByKey()
    {
        ParagraphWordTally tally;
        QString text = draft;
        tally.count(text);
        const QString typed = QStringLiteral("so we went down\n\nto the water, and \n\n\n it was cold  ");
        qsizetype caret = draft.indexOf(QStringLiteral("Years"));
        for (const QChar key : typed) {
            text.insert(caret++, key);
            QCOMPARE(tally.count(text), wholeCount(text));
            QVERIFY(tally.lastRecounted() <= 2);
        }
        for (int i = 0; i < 30; ++i) {
            text.remove(--caret, 1);
            QCOMPARE(tally.count(text), wholeCount(text));
        }
    }

    // Edits of every size at every place, line feeds among them, drawn
    // from a fixed seed: the tally stays equal to a whole recount, whether
    // it compares each text with the last, is told the changes one to five
    // at a time by a journal of them (a stretch wider than the change when
    // edits undo one another), is told nothing, or goes from one way to
    // another.
    void followsRandomEdits_data()
    {
        QTest::addColumn<QString>("ways"); // c compared, j journal, n nothing told
        QTest::newRow("compared") << QStringLiteral("c");
        QTest::newRow("told by a journal") << QStringLiteral("j");
        QTest::newRow("each way in turn") << QStringLiteral("cjjnj");
    }

    void followsRandomEdits()
    {
        QFETCH(QString, ways);
        QRandomGenerator random(62);
        const QString alphabet = QStringLiteral("ab c\n\n\u00e9 \n.");
        QString text = draft + QStringLiteral("\n\n") + draft;
        TextEditJournal journal;
        journal.restart(text.size());
        quint64 counted = journal.revision();
        ParagraphWordTally tally;
        tally.count(text);
        for (int i = 0, turn = 0; i < 600; ++i) {
            const qsizetype position = random.bounded(text.size() + 1);
            const qsizetype removed = std::min<qsizetype>(random.bounded(i % 10 == 0 ? 60 : 4), text.size() - position);
            QString inserted;
            for (int k = random.bounded(i % 7 == 0 ? 30 : 3); k > 0; --k)
                inserted += alphabet.at(random.bounded(alphabet.size()));
            journal.record(position, QStringView(text).sliced(position, removed), inserted.size());
            text.replace(position, removed, inserted);
            const QChar way = ways.at(turn % ways.size());
            if (way == u'j' && random.bounded(5) != 0)
                continue;
            ++turn;
            if (way == u'c')
                QCOMPARE(tally.count(text), wholeCount(text));
            else
                QCOMPARE(tally.count(QStringView(text), way == u'j' ? journal.changedSince(counted) : std::nullopt),
                         wholeCount(text));
            counted = journal.revision();
        }
    }

    // Characters counted paragraph by paragraph, with two for each break,
    // equal a count of the whole text: no character joins across a break but
    // a carriage return with the line feed after it, which a paragraph's
    // count leaves to the break (and the text's end counts alone).
    void countsCharactersWithTheBreaks()
    {
        ParagraphWordTally tally(
            [](QStringView text) { return text::graphemeCount(text) - (text.endsWith(u'\r') ? 1 : 0); });
        const QStringList texts{
            draft,
            QStringLiteral("caf\u00e9 cafe\u0301\n\n\U0001F1EB\U0001F1F7\U0001F1EC\n\n\U0001F469\u200D\U0001F4BB"),
            QStringLiteral("\u0301 a mark after a break\n\n\n\u0301\n\n\n\n"),
            QStringLiteral("\n\n\uD55C\u1112\u1161\u11AB\n\n \u2014 \u201Cquoted\u201D\n"),
            QString(),
            QStringLiteral("one\r\n\ntwo\r\n\r\nthree\r"),
            QStringLiteral("\r\n\n\r\r\n\n\r"),
            QStringLiteral("one\n\ntwo\u0308\n\nthree\U0001F3FD"),
        };
        for (const QString &text : texts) {
            const qsizetype whole = text::graphemeCount(text);
            QCOMPARE(tally.count(text) + 2 * tally.breakCount() + (text.endsWith(u'\r') ? 1 : 0), whole);
        }
    }

    void countsWithItsOwnCounter()
    {
        ParagraphWordTally tally([](QStringView text) { return text.count(u'x'); });
        QCOMPARE(tally.count(QStringLiteral("x x\n\nxx\n\nx")), qsizetype(5));
    }
};

QTEST_MAIN(TestParagraphWordTally)
#include "tst_paragraph_word_tally.moc"
