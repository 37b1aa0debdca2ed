/*
 * Drives the models behind three steps of a voice sitting (rewritten paragraphs, a small page and
 * a list of refusals) against a workspace built afresh for each run. Text goes in through the
 * model, keep() stores it, and the checks then read the stored decisions and evidence items back
 * through voice() instead of trusting the model alone. Keeping also starts a reading that ends
 * later on the event loop, so results are awaited with QTRY macros. Two tests install a reader
 * whose answers they release by hand, which lets an old answer arrive after a newer keep. Models
 * take a callback for moving on, and the tests count its calls.
 */
#include "../../workspace/VoiceLabFakes.h"
#include "WorkspaceFixture.h"
#include "voicelab/models/VoiceSittingStepsModel.h"
#include "workspace/WorkspaceVoice.h"

#include <QSignalSpy>

using namespace scrivet;
using namespace scrivet::test;
using Margin = VoiceSittingParagraphsModel::Margin;

namespace {

// The sentences of the starting passage, kept apart so that changeScores can drop, add to or
// restyle them one at a time. They have to match the passage the model opens with: if that wording
// changes, the scores the rows expect shift as well.
const QString weekendS1 =
    QStringLiteral("It rained for most of Saturday, so we stayed inside and did some chores we had been putting off.");
const QString weekendS2 = QStringLiteral("The house was quiet and a little cold.");
const QString weekendS3 = QStringLiteral("On Sunday the weather cleared, and we went for a walk by the lake.");
const QString weekendS4 = QStringLiteral("It was a good weekend overall, partly productive and partly restful.");

// Exactly four finished sentences with no trailing space. Callers append a fifth with a leading
// space, which is how the tests step from the ceiling to past it.
QString fourFinished()
{
    return QStringLiteral("The cup is blue. It holds pens, not coffee. My sister gave it to me. I never wash it.");
}

// Every sentence of "A weekend" changed by a word: a version that counts.
QString changedWeekend(const QString &little)
{
    // The fixed swaps are most to all, walk to stroll and productive to useful; the argument
    // stands in for "a little". Two different arguments therefore give two different texts that
    // both count, so a second keep has something new to read.
    return QStringLiteral("It rained for all of Saturday, so we stayed inside and did some chores we had been putting "
                          "off. The house was quiet and ") +
        little +
        QStringLiteral(" cold. On Sunday the weather cleared, and we went for a stroll by the lake. It was a good "
                       "weekend overall, partly useful and partly restful.");
}

} // namespace

class TestVoiceLabSittingSteps : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkspaceFixture> m_fixture;
    // Valid only between init() and cleanup(), since the fixture pointer is null outside them.
    WorkspaceStore &workspace() { return m_fixture->workspace(); }
    WorkspaceVoice &voice() { return workspace().voice(); }
    // Returns a copy, so it is a snapshot of the moment. Call it again after each change instead
    // of holding on to an earlier result.
    VoiceDecisions::SittingProgress progress() { return voice().voiceDecisions().sitting; }

    // Gives the distinct source ids behind the stored evidence. One kept text may yield several
    // items with the same id, so repeats are dropped, and sorting makes the result independent of
    // storage order.
    QStringList evidenceSources()
    {
        QStringList ids;
        for (const VoiceEvidenceItem &item : voice().voiceEvidenceItems())
            if (!ids.contains(item.sourceID))
                ids << item.sourceID;
        ids.sort();
        return ids;
    }

private slots:
    // Qt Test runs this before every test function and before every data row, so nothing kept in
    // one row is seen by the next.
    void init() { m_fixture = std::make_unique<WorkspaceFixture>(); }
    // The models are locals of the test functions, so they are destroyed before the workspace they
    // refer to goes away here.
    void cleanup() { m_fixture.reset(); }

    // With nothing stored, the model opens on the weekend passage and the working text equals the
    // source. An unchanged text can't be kept, and the way out is worded as passing.
    void paragraphsOpenOnTheWeekend()
    {
        VoiceSittingParagraphsModel model(workspace(), {});
        model.appeared();
        QCOMPARE(model.selectedSource().title, QStringLiteral("A weekend"));
        QCOMPARE(model.workingText(), model.selectedSource().text);
        QVERIFY(!model.canKeep());
        QCOMPARE(model.passTitle(), QStringLiteral("Pass on these"));
        QCOMPARE(model.margin(), Margin::invitation);
        // An id that no paragraph has leaves the selection where it was; it neither clears it nor
        // moves it.
        model.select(QStringLiteral("nowhere"));
        QCOMPARE(model.selectedSource().id, QStringLiteral("weekend"));
    }

    // Each row is a version of the passage and the margin it should end in. The score behind the
    // margin is the share of the version's sentences that are new, not how much of the original
    // has gone.
    void changeScores_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<Margin>("margin");
        // All four sentences differ from the source by a word, so the whole version counts as
        // changed.
        QTest::newRow("one word changed in each sentence")
            << QStringLiteral("It rained for all of Saturday, so we stayed inside and did some chores we had been "
                              "putting off. The house was quiet and a bit cold. On Sunday the weather cleared, and "
                              "we went for a stroll by the lake. It was a good weekend overall, partly useful and "
                              "partly restful.")
            << Margin::notes;
        // Four sentences are untouched and one is new: 1 of 5 is 0.2, which is still too close.
        QTest::newRow("one sentence added: 0.2") << weekendS1 + u' ' + weekendS2 + u' ' + weekendS3 + u' ' + weekendS4 +
                QStringLiteral(" The dog slept through all of it.")
                                                 << Margin::tooClose;
        // Half the passage is gone, but both remaining sentences are the original ones: 0 of 2 are
        // new, so cutting alone never makes a version count.
        QTest::newRow("two sentences cut: 0") << weekendS2 + u' ' + weekendS4 << Margin::tooClose;
        // Capitals and a run of three spaces don't make a sentence new, so this scores like the
        // untouched passage.
        QTest::newRow("only case, quotes and spacing") << weekendS1.toUpper() + QStringLiteral("   ") + weekendS2 +
                u' ' + weekendS3 + u' ' + weekendS4 << Margin::tooClose;
    }
    // Separates being kept from being counted. Every version is stored as the user's progress, but
    // just the one that differs enough becomes evidence.
    void changeScores()
    {
        QFETCH(QString, version);
        QFETCH(Margin, margin);
        VoiceSittingParagraphsModel model(workspace(), {});
        model.appeared();
        model.setWorkingText(version);
        // Any edit can be kept, including those that turn out too close; the judgement comes after
        // keep(), not before it.
        QVERIFY(model.canKeep());
        model.keep();
        // No reading service: a counted version ends with the could-not-read case.
        QTRY_COMPARE(model.margin(), margin);
        if (margin == Margin::notes)
            QVERIFY(model.notes().isEmpty());
        // The text is stored exactly as typed, so the capitals and extra spaces of the last row
        // must survive.
        QCOMPARE(progress().paragraphs.at(QStringLiteral("weekend")), version);
        // Checks both directions at once: the evidence has to be there for a counted version and
        // absent for one that is too close.
        QCOMPARE(evidenceSources().contains(QStringLiteral("sitting-paragraph-weekend")), margin == Margin::notes);
        QVERIFY(model.showsOnward());
        QCOMPARE(model.tryTitle(), QStringLiteral("Try something kept →"));
        // Once something is kept the same button no longer speaks of passing; compare the title in
        // paragraphsOpenOnTheWeekend.
        QCOMPARE(model.passTitle(), QStringLiteral("That's enough"));
    }

    // A reading belongs to the keep that started it. The reader here holds its calls until the
    // test answers them by index, so the order of answers is under the test's control.
    void aParagraphKeptAgainIgnoresTheEarlierReading()
    {
        auto reader = std::make_shared<HeldPieceReader>();
        workspace().setVoicePieceReader(reader);
        VoiceSittingParagraphsModel model(workspace(), {});
        model.appeared();
        model.setWorkingText(changedWeekend(QStringLiteral("a bit")));
        model.keep();
        QCOMPARE(model.margin(), Margin::reading);
        // Waits for the first call to arrive before keeping again. Otherwise index 0 might not
        // belong to the first version, and the stale answer below would be the wrong one.
        QTRY_COMPARE(reader->calls.count(), 1);
        model.setWorkingText(changedWeekend(QStringLiteral("rather")));
        model.keep();
        QTRY_COMPARE(reader->calls.count(), 2);
        reader->read(0, 20);
        // The first reading comes back after the second keep: it changes nothing.
        QTest::qWait(0);
        // Lets a queued answer be delivered before the checks. Without turning the event loop they
        // could pass simply because the old result had not arrived yet.
        QCoreApplication::processEvents();
        QCOMPARE(model.margin(), Margin::reading);
        QVERIFY(model.notes().isEmpty());
        // Only the answer to the second call may end the reading and fill in the notes.
        reader->read(1, 30);
        QTRY_COMPARE(model.margin(), Margin::notes);
        QCOMPARE(model.notes(), QStringList{QStringLiteral("Plain.")});
    }

    // Follows the callback count and the stored flag through two visits: one that keeps nothing
    // and one that finds a kept paragraph.
    void passingAndReturning()
    {
        int done = 0;
        {
            // The inner scope destroys this model before the next is built, so the second visit
            // can learn of the first only from what was stored.
            VoiceSittingParagraphsModel model(workspace(), [&] { ++done; });
            model.appeared();
            model.passOn();
            QCOMPARE(done, 1);
            QVERIFY(progress().paragraphsPassed);
        }
        // Stored straight through voice(), with no model involved, so the model below has to pick
        // the text up from the workspace.
        voice().keepSittingParagraph(QStringLiteral("Something of mine."),
                                     *VoiceSittingContent::paragraphSource(u"coat"));
        VoiceSittingParagraphsModel model(workspace(), [&] { ++done; });
        model.appeared();
        model.select(QStringLiteral("coat"));
        QCOMPARE(model.workingText(), QStringLiteral("Something of mine."));
        QVERIFY(model.isKept(QStringLiteral("coat")));
        QVERIFY(model.showsOnward());
        // Returning shows the kept text but starts no reading and brings back no old result, so
        // the margin is at its opening state.
        QCOMPARE(model.margin(), Margin::invitation);
        QCOMPARE(model.tryTitle(), QStringLiteral("Try a weekend →"));
        // Editing away from the kept version hides the onward button, because the text on screen
        // is no longer the stored one.
        model.setWorkingText(QStringLiteral("Something else of mine."));
        QVERIFY(!model.showsOnward());
        model.passOn();
        QCOMPARE(done, 2);
        // The first visit set this flag. With a paragraph kept, moving on still calls back, but it
        // does not end up recorded as passing.
        QVERIFY(!progress().paragraphsPassed);
    }

    // Each row gives a text, the dots drawn, the sentences finished and the note expected. There
    // are at least four dots, and a fifth appears as soon as a fifth sentence is begun.
    void sentenceDots_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("dots");
        QTest::addColumn<qsizetype>("complete");
        QTest::addColumn<QString>("note");
        const QString ceiling =
            QStringLiteral("That's the ceiling. Stop here or keep going; either tells me something.");
        const QString past = QStringLiteral("Past the ceiling — keep going if it's flowing.");
        // The qsizetype casts are needed: Qt Test wants each value to have its column's exact
        // type, and a bare 4 would be an int.
        QTest::newRow("empty") << QString() << qsizetype(4) << qsizetype(0) << QString();
        // "It holds" has no closing stop, so it doesn't count as finished and just one dot is
        // filled.
        QTest::newRow("one finished, one open")
            << QStringLiteral("The cup is blue. It holds") << qsizetype(4) << qsizetype(1) << QString();
        QTest::newRow("four") << fourFinished() << qsizetype(4) << qsizetype(4) << ceiling;
        QTest::newRow("five") << fourFinished() + QStringLiteral(" Nobody else may.") << qsizetype(5) << qsizetype(5)
                              << past;
        // An open fifth sentence adds its dot at once, but the finished count stays at 4, and the
        // note goes by that count: still the ceiling, not past it.
        QTest::newRow("fifth open") << fourFinished() + QStringLiteral(" Nobody else") << qsizetype(5) << qsizetype(4)
                                    << ceiling;
        // The stop sits before the closing quotation mark, and the sentence still counts as
        // finished.
        QTest::newRow("stop inside quotes")
            << QStringLiteral("She said, \u201cKeep it.\u201d") << qsizetype(4) << qsizetype(1) << QString();
    }
    void sentenceDots()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, dots);
        QFETCH(qsizetype, complete);
        QFETCH(QString, note);
        VoiceSittingSmallPageModel model(workspace(), {});
        model.appeared();
        model.setText(text);
        QCOMPARE(model.dotCount(), dots);
        QCOMPARE(model.completeSentences(), complete);
        QCOMPARE(model.ceilingNote(), note);
        QCOMPARE(model.canKeep(), complete >= 1);
        // Indexes start at 0, so the first four dots are dark and the fifth is not. This holds in
        // every row, whatever has been typed.
        QVERIFY(model.isDotDark(3) && !model.isDotDark(4));
        QCOMPARE(model.isDotFilled(0), complete >= 1);
    }

    // Three steps lead back to the start and one step does not. A cycle that divides 3 but isn't 1
    // has to be 3 long, so adding a prompt means changing the loop bound.
    void promptsComeRound()
    {
        VoiceSittingSmallPageModel model(workspace(), {});
        const QString first = model.prompt();
        for (int i = 0; i < 3; ++i)
            model.nextPrompt();
        QCOMPARE(model.prompt(), first);
        model.nextPrompt();
        QVERIFY(model.prompt() != first);
    }

    // Keeps a five-sentence page, then a four-sentence one over it, then returns with a second
    // model. The counter is shared by both models, and keep() never raises it.
    void keepingThePage()
    {
        int done = 0;
        VoiceSittingSmallPageModel model(workspace(), [&] { ++done; });
        model.appeared();
        model.setText(fourFinished() + QStringLiteral(" Nobody else may."));
        model.keep();
        QTRY_VERIFY(!model.isReading());
        // No reader is installed here, so the reading ends with the note for a page that couldn't
        // be read. The page is kept all the same.
        QCOMPARE(model.note(), VoiceSittingSmallPageModel::unreadNote());
        // The fifth sentence goes past the ceiling of four, and this shows up as a source of its
        // own in the evidence.
        QVERIFY(evidenceSources().contains(QStringLiteral("sitting-small-page-overrun")));
        QVERIFY(model.showsOnward());
        model.setText(fourFinished());
        QVERIFY(!model.showsOnward());
        model.keep();
        QTRY_VERIFY(!model.isReading());
        // Keeping the shorter page replaces the longer one, and the evidence of running over has
        // to go with it.
        QVERIFY(!evidenceSources().contains(QStringLiteral("sitting-small-page-overrun")));

        // Returning shows the kept page and the first prompt, with no note.
        VoiceSittingSmallPageModel again(workspace(), [&] { ++done; });
        again.appeared();
        QCOMPARE(again.text(), fourFinished());
        QVERIFY(!again.note());
        QVERIFY(again.showsOnward());
        again.pass();
        QCOMPARE(done, 1);
        // Unlike the paragraphs step, passing here is recorded even though a page is kept, and the
        // page itself stays stored.
        QVERIFY(progress().smallPagePassed);
        QCOMPARE(progress().smallPage, fourFinished());
    }

    // The same rule as for paragraphs: a late answer to an earlier keep must neither end the
    // reading in progress nor leave its note behind.
    void aPageKeptAgainIgnoresTheEarlierReading()
    {
        auto reader = std::make_shared<HeldPieceReader>();
        workspace().setVoicePieceReader(reader);
        VoiceSittingSmallPageModel model(workspace(), {});
        model.appeared();
        model.setText(QStringLiteral("The cup is blue."));
        model.keep();
        QTRY_COMPARE(reader->calls.count(), 1);
        model.setText(fourFinished());
        model.keep();
        QTRY_COMPARE(reader->calls.count(), 2);
        // Index 0 is the one-sentence page, which has already been replaced by the four-sentence
        // one.
        reader->read(0, 10);
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QVERIFY(model.isReading());
        QVERIFY(!model.note());
        reader->read(1, 10);
        QTRY_VERIFY(!model.isReading());
        QCOMPARE(model.note(), QStringLiteral("Plain."));
    }

    // The stored set starts as meeting-speak and old-one. Toggling takes out the first, adds
    // throat-clearing, and puts raised-voice in and out again.
    void refusals()
    {
        QVERIFY(voice().updateVoiceDecisions([](VoiceDecisions &d) {
            d.wonts = {QStringLiteral("meeting-speak"), QStringLiteral("old-one")};
        }));
        int done = 0;
        VoiceSittingRefusalsModel model(workspace(), [&] { ++done; });
        model.appeared();
        QVERIFY(model.isChecked(QStringLiteral("meeting-speak")));
        model.toggle(QStringLiteral("meeting-speak"));
        QVERIFY(model.notes().isEmpty());
        model.toggle(QStringLiteral("raised-voice"));
        model.toggle(QStringLiteral("throat-clearing"));
        const auto &all = VoiceSittingContent::refusals();
        // These two ids are the ends of the content list, so reordering the refusals breaks this
        // comparison.
        QCOMPARE(model.notes(), (QStringList{all.front().note, all.back().note}));
        model.toggle(QStringLiteral("raised-voice"));
        QCOMPARE(model.notes().size(), 1);
        model.seePortrait();
        QCOMPARE(done, 1);
        // old-one was never toggled and has to survive the save, so saving may not rebuild the set
        // from the toggled ids alone.
        QCOMPARE(voice().voiceDecisions().wonts,
                 (std::set<QString>{QStringLiteral("old-one"), QStringLiteral("throat-clearing")}));
        QVERIFY(progress().refusalsDone);
    }
};

// The models need an event loop but no windows, so a QCoreApplication is enough. The moc include
// below is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestVoiceLabSittingSteps)
#include "tst_voicelab_sitting_steps.moc"
