// The paragraphs kept from one text to the next: after edits of every kind
// they equal a split of the whole text, only the paragraphs that changed are
// made afresh, and the others stay the strings a caller handed in.

#include "composition/text/ParagraphSplit.h"
#include "composition/text/TextEditJournal.h"
#include "core/Text.h"

#include <QRandomGenerator>
#include <QTest>

using namespace scrivet;

namespace {

const QString splitDraft = QStringLiteral("The boat left before the light came up.\n\n"
                                          "My father never said where he was going.\n\n"
                                          "  \n\n"
                                          "Years later I found the logbook \u2014 a tapestry of small weathers.\n\n"
                                          "The boat left before the light came up.");

// Copies of the paragraphs that share no storage with the split's own.
QStringList ownCopies(const QStringList &paragraphs)
{
    QStringList copies;
    for (const QString &paragraph : paragraphs)
        copies.append(QString(paragraph.constData(), paragraph.size()));
    return copies;
}

// Follows `after` told exactly where it differs from `before`.
void followChange(ParagraphSplit &split, const QString &before, const QString &after)
{
    split.follow(after, text::changedStretch(before, after));
}

} // namespace

class TestParagraphSplit : public QObject {
    Q_OBJECT

private slots:
    void equalsAWholeSplitAfterEdits_data()
    {
        QTest::addColumn<qsizetype>("position");
        QTest::addColumn<qsizetype>("removed");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<qsizetype>("resplit");

        const qsizetype second = splitDraft.indexOf(QStringLiteral("My father"));
        const qsizetype blank = splitDraft.indexOf(QStringLiteral("  \n\n"));
        const qsizetype fourth = splitDraft.indexOf(QStringLiteral("Years"));
        const qsizetype last = splitDraft.lastIndexOf(QStringLiteral("The boat"));
        QTest::newRow("a letter typed") << second + 2 << qsizetype(0) << QStringLiteral("y") << qsizetype(1);
        QTest::newRow("a new paragraph at the top")
            << qsizetype(0) << qsizetype(0) << QStringLiteral("A new opening.\n\n") << qsizetype(1);
        QTest::newRow("a new paragraph at the end")
            << splitDraft.size() << qsizetype(0) << QStringLiteral("\n\nThe end.") << qsizetype(2);
        QTest::newRow("a paragraph split in two")
            << fourth + 5 << qsizetype(0) << QStringLiteral("\n\nAnd then") << qsizetype(2);
        QTest::newRow("two paragraphs joined") << second - 2 << qsizetype(2) << QStringLiteral(" ") << qsizetype(1);
        QTest::newRow("a paragraph deleted") << second << fourth - second << QString() << qsizetype(0);
        QTest::newRow("the blank paragraph written in")
            << blank << qsizetype(2) << QStringLiteral("Now") << qsizetype(1);
        QTest::newRow("a third line feed before a break")
            << fourth - 2 << qsizetype(0) << QStringLiteral("\n") << qsizetype(1);
        QTest::newRow("a line feed doubles a single one")
            << second + 9 << qsizetype(1) << QStringLiteral("\n\n") << qsizetype(2);
        QTest::newRow("a break taken back to one line feed") << last - 1 << qsizetype(1) << QString() << qsizetype(1);
        QTest::newRow("spaces around a paragraph") << second << qsizetype(0) << QStringLiteral("   ") << qsizetype(1);
        QTest::newRow("everything replaced")
            << qsizetype(0) << splitDraft.size() << QStringLiteral("Only this.") << qsizetype(1);
        QTest::newRow("everything deleted") << qsizetype(0) << splitDraft.size() << QString() << qsizetype(0);
        QTest::newRow("the repeated paragraph edited") << splitDraft.lastIndexOf(QStringLiteral("light"))
                                                       << qsizetype(5) << QStringLiteral("dark") << qsizetype(1);
    }

    void equalsAWholeSplitAfterEdits()
    {
        QFETCH(qsizetype, position);
        QFETCH(qsizetype, removed);
        QFETCH(QString, inserted);
        QFETCH(qsizetype, resplit);

        ParagraphSplit split;
        split.follow(splitDraft, std::nullopt);
        QCOMPARE(split.paragraphs(), text::splitIntoParagraphs(splitDraft));
        const QStringList adopted = ownCopies(split.paragraphs());
        split.adopt(adopted);

        const QString edited = QString(splitDraft).replace(position, removed, inserted);
        followChange(split, splitDraft, edited);
        const QStringList after = split.paragraphs();
        QCOMPARE(after, text::splitIntoParagraphs(edited));
        QCOMPARE(split.lastResplit(), resplit);
        // Every paragraph not made afresh is one of the strings handed in.
        qsizetype shared = 0;
        for (const QString &paragraph : after) {
            shared += std::count_if(adopted.cbegin(), adopted.cend(),
                                    [&](const QString &own) { return own.constData() == paragraph.constData(); });
        }
        QCOMPARE(shared, after.size() - resplit);

        // Undone: the same paragraphs again.
        followChange(split, edited, splitDraft);
        QCOMPARE(split.paragraphs(), text::splitIntoParagraphs(splitDraft));
    }

    // A run of keys typed one at a time, line feeds among them.
    void followsTypingKeyByKey()
    {
        ParagraphSplit split;
        QString text = splitDraft;
        split.follow(text, std::nullopt);
        const QString typed = QStringLiteral("so we went down\n\nto the water, and \n\n\n it was cold  \n");
        qsizetype caret = splitDraft.indexOf(QStringLiteral("Years"));
        for (const QChar key : typed) {
            text.insert(caret, key);
            split.follow(text, text::ChangedStretch{caret++, 0, 1});
            QCOMPARE(split.paragraphs(), text::splitIntoParagraphs(text));
            QVERIFY(split.lastResplit() <= 2);
        }
        while (caret > 0) {
            text.remove(--caret, 1);
            split.follow(text, text::ChangedStretch{caret, 1, 0});
            QCOMPARE(split.paragraphs(), text::splitIntoParagraphs(text));
        }
    }

    // Edits of every size at every place, drawn from a fixed seed, followed
    // one to five at a time as a journal of them tells (a stretch wider than
    // the change when edits undo one another), and strings adopted in
    // between as a commit hands them back.
    void followsRandomEdits()
    {
        QRandomGenerator random(62);
        const QString alphabet = QStringLiteral("ab c\n\n\u00e9 \n.\r\t");
        QString text = splitDraft + QStringLiteral("\n\n") + splitDraft;
        TextEditJournal journal;
        journal.restart(text.size());
        ParagraphSplit split;
        split.follow(text, std::nullopt);
        quint64 followed = journal.revision();
        for (int i = 0; i < 800; ++i) {
            const qsizetype position = random.bounded(text.size() + 1);
            const qsizetype removed = std::min<qsizetype>(random.bounded(i % 10 == 0 ? 60 : 4), text.size() - position);
            QString inserted;
            for (int k = random.bounded(i % 7 == 0 ? 30 : 3); k > 0; --k)
                inserted += alphabet.at(random.bounded(alphabet.size()));
            journal.record(position, QStringView(text).sliced(position, removed), inserted.size());
            text.replace(position, removed, inserted);
            if (random.bounded(5) != 0)
                continue;
            split.follow(text, journal.changedSince(followed));
            followed = journal.revision();
            QCOMPARE(split.paragraphs(), text::splitIntoParagraphs(text));
            if (i % 3 == 0)
                split.adopt(ownCopies(split.paragraphs()));
        }
    }

    // A change not told, or told by a stretch that does not fit the texts,
    // splits the whole text again.
    void splitsAfreshWhenTheChangeIsNotKnown_data()
    {
        // A negative place stands for a change not told.
        QTest::addColumn<qsizetype>("at");
        QTest::addColumn<qsizetype>("removed");
        QTest::addColumn<qsizetype>("added");
        QTest::newRow("not told") << qsizetype(-1) << qsizetype(0) << qsizetype(0);
        QTest::newRow("past the end") << splitDraft.size() + 1 << qsizetype(0) << qsizetype(6);
        QTest::newRow("lengths that disagree") << qsizetype(0) << qsizetype(2) << qsizetype(9);
    }

    void splitsAfreshWhenTheChangeIsNotKnown()
    {
        QFETCH(qsizetype, at);
        QFETCH(qsizetype, removed);
        QFETCH(qsizetype, added);
        const std::optional<text::ChangedStretch> changed =
            at < 0 ? std::nullopt : std::optional(text::ChangedStretch{at, removed, added});
        ParagraphSplit split;
        split.follow(splitDraft, std::nullopt);
        const QString edited = QStringLiteral("New.\n\n") + splitDraft;
        split.follow(edited, changed);
        QCOMPARE(split.paragraphs(), text::splitIntoParagraphs(edited));
        QCOMPARE(split.lastResplit(), 5);
    }

    // Strings that do not match the paragraphs are not taken.
    void adoptsOnlyEqualTexts()
    {
        ParagraphSplit split;
        split.follow(QStringLiteral("one\n\ntwo"), std::nullopt);
        split.adopt({QStringLiteral("one"), QStringLiteral("other")});
        QCOMPARE(split.paragraphs(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
        split.adopt({QStringLiteral("one")});
        QCOMPARE(split.paragraphs(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    }
};

QTEST_MAIN(TestParagraphSplit)
#include "tst_paragraph_split.moc"
