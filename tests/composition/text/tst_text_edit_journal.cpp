// The journal of a text's edits answers for any revision it still knows what
// the text was then, where it differs from the text now and whether the two
// are equal, and answers nothing for what it forgot.

#include "composition/text/TextEditJournal.h"

#include <QRandomGenerator>
#include <QTest>
#include <vector>

using namespace scrivet;

namespace {

// A text edited in place beside its journal, with every revision's text.
struct JournaledText {
    TextEditJournal journal;
    QString text;
    std::vector<std::pair<quint64, QString>> revisions;

    JournaledText(const QString &start, TextEditJournal journalToUse) : journal(journalToUse), text(start)
    {
        journal.restart(text.size());
        revisions.emplace_back(journal.revision(), text);
    }

    void edit(qsizetype at, qsizetype removed, const QString &added)
    {
        journal.record(at, QStringView(text).sliced(at, removed), added.size());
        text.replace(at, removed, added);
        revisions.emplace_back(journal.revision(), text);
    }
};

} // namespace

class TestTextEditJournal : public QObject {
    Q_OBJECT

private slots:
    // Random edits, typed letters among them and edits that undo one
    // another: every revision kept answers as the texts themselves do.
    void answersForEveryRevisionKept()
    {
        QRandomGenerator random(7);
        const QString alphabet = QStringLiteral("ab \n\u00e9");
        JournaledText t(QStringLiteral("The boat left before the light came up."), TextEditJournal());
        for (int i = 0; i < 300; ++i) {
            if (i % 4 == 3) {
                // The last edit taken back: the text is as it was two revisions ago.
                const QString before = t.revisions.at(t.revisions.size() - 2).second;
                const text::ChangedStretch back = text::changedStretch(t.text, before);
                t.edit(back.at, back.removed, before.sliced(back.at, back.added));
            } else {
                const qsizetype at = random.bounded(t.text.size() + 1);
                const qsizetype removed = std::min<qsizetype>(random.bounded(4), t.text.size() - at);
                QString added;
                for (int k = random.bounded(3); k > 0; --k)
                    added += alphabet.at(random.bounded(alphabet.size()));
                t.edit(at, removed, added);
            }
            for (const auto &[revision, then] : t.revisions) {
                const std::optional<text::ChangedStretch> changed = t.journal.changedSince(revision);
                QVERIFY(changed);
                const qsizetype suffix = then.size() - changed->at - changed->removed;
                QCOMPARE(t.text.size() - changed->at - changed->added, suffix);
                QVERIFY(changed->at >= 0 && suffix >= 0);
                QCOMPARE(QStringView(t.text).first(changed->at), QStringView(then).first(changed->at));
                QCOMPARE(QStringView(t.text).last(suffix), QStringView(then).last(suffix));
                QCOMPARE(t.journal.sameAsAt(revision, t.text), std::optional(then == t.text));
                QCOMPARE(t.journal.textAt(revision, t.text), std::optional(then));
            }
        }
    }

    // What lies beyond the limits, or before a restart, is not known; what
    // is within them still is.
    void forgetsBeyondItsLimits_data()
    {
        QTest::addColumn<qsizetype>("editLimit");
        QTest::addColumn<qsizetype>("removedLimit");
        QTest::addColumn<int>("knownRevisions");
        QTest::addColumn<bool>("restart");

        // Six edits, each taking two units away.
        QTest::newRow("all kept") << qsizetype(10) << qsizetype(100) << 7 << false;
        QTest::newRow("the last three edits") << qsizetype(3) << qsizetype(100) << 4 << false;
        QTest::newRow("the last four edits' units") << qsizetype(10) << qsizetype(8) << 5 << false;
        QTest::newRow("a restart") << qsizetype(10) << qsizetype(100) << 1 << true;
    }

    void forgetsBeyondItsLimits()
    {
        QFETCH(qsizetype, editLimit);
        QFETCH(qsizetype, removedLimit);
        QFETCH(int, knownRevisions);
        QFETCH(bool, restart);

        JournaledText t(QStringLiteral("abcdefghijklmnopqrstuvwxyz"), TextEditJournal(editLimit, removedLimit));
        for (int i = 0; i < 6; ++i)
            t.edit(i * 3, 2, QStringLiteral("XY"));
        if (restart) {
            t.text = QStringLiteral("Another text.");
            t.journal.restart(t.text.size());
            t.revisions.emplace_back(t.journal.revision(), t.text);
        }
        const qsizetype first = qsizetype(t.revisions.size()) - knownRevisions;
        for (qsizetype i = 0; i < qsizetype(t.revisions.size()); ++i) {
            const auto &[revision, then] = t.revisions.at(i);
            QCOMPARE(t.journal.textAt(revision, t.text).has_value(), i >= first);
            QCOMPARE(t.journal.sameAsAt(revision, t.text).has_value(), i >= first);
            QCOMPARE(t.journal.changedSince(revision).has_value(), i >= first);
            if (i >= first)
                QCOMPARE(*t.journal.textAt(revision, t.text), then);
        }
        // A revision not made yet is not known either.
        QVERIFY(!t.journal.changedSince(t.journal.revision() + 1));
    }

    // An edit that does not fit the text's length starts the journal again.
    void startsAgainAfterAnEditThatDoesNotFit()
    {
        TextEditJournal journal;
        journal.restart(5);
        const quint64 before = journal.revision();
        journal.record(4, u"abc", 1);
        QVERIFY(!journal.changedSince(before));
        QCOMPARE(journal.length(), 3);
        QCOMPARE(journal.changedSince(journal.revision())->at, 3);
    }
};

QTEST_MAIN(TestTextEditJournal)
#include "tst_text_edit_journal.moc"
