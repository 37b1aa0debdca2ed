/*
 * Walks the sitting in which a writer answers sentence pairs, writes a little and states refusals,
 * and checks what is stored along the way. One model is the shell that moves between steps;
 * another runs a round of pairs and calls back when the round ends. Both work on the workspace's
 * shared voice state, so tests read progress and evidence from there rather than from the models.
 * The resume step is computed from stored progress alone and does not depend on which step was
 * last on view.
 */
#include "WorkspaceFixture.h"
#include "model/voice/VoiceAxis.h"
#include "voicelab/models/VoiceSittingModel.h"
#include "workspace/WorkspaceVoice.h"

#include <QSignalSpy>

using namespace scrivet;
using namespace scrivet::test;
using Step = VoiceSittingStep;
using Progress = VoiceDecisions::SittingProgress;
using Answer = Progress::PairAnswer;
using AnswerCase = Answer::Case;

namespace {

// A pass is enough for a pair to count as answered, so this is the smallest progress that gets
// beyond the pairs step.
Progress allPairsAnswered()
{
    Progress p;
    for (const auto &pair : VoiceSittingContent::pairs())
        p.pairAnswers[pair.id] = Answer{AnswerCase::pass, {}};
    return p;
}

} // namespace

class TestVoiceLabSitting : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkspaceFixture> m_fixture;
    WorkspaceStore &workspace() { return m_fixture->workspace(); }
    WorkspaceVoice &voice() { return workspace().voice(); }
    // Reads the store again at each call, so a check made after an answer sees that answer.
    Progress progress() { return voice().voiceDecisions().sitting; }

    // Sorted because the order does not matter here. Duplicates are kept, so an answer that added
    // evidence instead of replacing it would show up as a second entry.
    QStringList evidenceSources()
    {
        QStringList ids;
        for (const VoiceEvidenceItem &item : voice().voiceEvidenceItems())
            ids << item.sourceID;
        ids.sort();
        return ids;
    }

private slots:
    void init() { m_fixture = std::make_unique<WorkspaceFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void resumeStep_data()
    {
        QTest::addColumn<Progress>("progress");
        QTest::addColumn<Step>("step");
        QTest::newRow("nothing stored") << Progress{} << Step::pairs;
        Progress nine = allPairsAnswered();
        // A single missing answer holds the sitting at the pairs, even with the paragraphs already
        // passed.
        nine.pairAnswers.erase(VoiceSittingContent::pairs().back().id);
        nine.paragraphsPassed = true;
        QTest::newRow("one pair unanswered") << nine << Step::pairs;
        Progress pairsOnly = allPairsAnswered();
        // Later steps marked as done do not carry the writer past an open earlier one.
        pairsOnly.smallPagePassed = true;
        pairsOnly.refusalsDone = true;
        QTest::newRow("paragraphs open, whatever follows") << pairsOnly << Step::paragraphs;
        Progress kept = allPairsAnswered();
        // One kept paragraph completes its step, just as passing does.
        kept.paragraphs[QStringLiteral("weekend")] = QStringLiteral("Mine.");
        QTest::newRow("paragraph kept, page open") << kept << Step::smallPage;
        Progress legacyPage = kept;
        // A stored page completes the small page step although smallPagePassed is unset. The
        // queued reserve ID has no answer, so the sitting stops at the reserve.
        legacyPage.pages[QStringLiteral("x")] = QStringLiteral("Old page.");
        legacyPage.reserveQueue = {QStringLiteral("nowhere")};
        QTest::newRow("an old page counts, reserve open") << legacyPage << Step::reserve;
        Progress done = allPairsAnswered();
        done.paragraphsPassed = true;
        done.smallPagePassed = true;
        QTest::newRow("all done, empty reserve") << done << Step::refusals;
        Progress reserveAnswered = done;
        reserveAnswered.reserveQueue = {VoiceSittingContent::reservePairs().front().id};
        // Reserve answers live in the same map as those of the main pairs, under the reserve
        // pair's own ID.
        reserveAnswered.pairAnswers[reserveAnswered.reserveQueue.front()] = Answer{AnswerCase::left, {}};
        // Refusals are the last step, so a sitting with everything done still resumes there.
        reserveAnswered.refusalsDone = true;
        QTest::newRow("reserve answered, refusals done") << reserveAnswered << Step::refusals;
    }
    void resumeStep()
    {
        QFETCH(Progress, progress);
        QFETCH(Step, step);
        QCOMPARE(VoiceSittingModel::resumeStep(progress), step);
    }

    void stepsFromRawAndTheRow()
    {
        QCOMPARE(VoiceSittingModel::stepFromRaw(3), Step::reserve);
        // Numbers outside the known steps give nothing instead of being cast to a step that does
        // not exist.
        QVERIFY(!VoiceSittingModel::stepFromRaw(5));
        QVERIFY(!VoiceSittingModel::stepFromRaw(-1));
        QStringList titles;
        for (Step s : VoiceSittingModel::listedSteps())
            titles << VoiceSittingModel::stepTitle(s);
        // The reserve has no title of its own in the row, so five steps appear as four entries.
        QCOMPARE(titles,
                 (QStringList{QStringLiteral("I · Pairs"), QStringLiteral("II · Paragraphs"),
                              QStringLiteral("III · A small page"), QStringLiteral("IV · Refusals")}));
    }

    void theShellWalksTheSitting()
    {
        int finished = 0;
        int left = 0;
        VoiceSittingModel shell(
            workspace(), Step::pairs, [&] { ++finished; }, [&] { ++left; });
        // Jumping ahead records nothing.
        shell.selectStep(Step::refusals);
        QCOMPARE(VoiceSittingModel::resumeStep(progress()), Step::pairs);
        shell.selectStep(Step::pairs);
        // Moving on does not require stored answers; the shell goes forward as soon as a step
        // reports that it is done.
        shell.stepDone();
        QCOMPARE(shell.step(), Step::paragraphs);
        shell.stepDone();
        QCOMPARE(shell.step(), Step::smallPage);
        // Nothing answered gives no reserve: straight to the refusals.
        shell.stepDone();
        QCOMPARE(shell.step(), Step::refusals);
        QCOMPARE(finished, 0);
        shell.stepDone();
        QCOMPARE(finished, 1);
        // Opening the portrait runs the same callback as finishing the last step, hence the second
        // count.
        shell.openPortrait();
        QCOMPARE(finished, 2);
        shell.leave();
        QCOMPARE(left, 1);
    }

    void theReserveRound()
    {
        VoiceSittingModel shell(workspace(), Step::reserve, {}, {});
        // While the reserve is on view, the row highlights the pairs, since the reserve is not
        // listed there.
        QVERIFY(shell.isCurrent(Step::pairs));
        QVERIFY(!shell.isCurrent(Step::refusals));
        const auto &reserve = VoiceSittingContent::reservePairs();
        // The queue is deliberately out of content order and holds an ID without a pair. The
        // queued order has to survive and the unknown ID has to be dropped, so three entries give
        // two pairs.
        voice().storeReserveQueue({reserve[1].id, QStringLiteral("unknown"), reserve[0].id});
        const auto pairs = shell.reservePairs();
        QCOMPARE(pairs.size(), size_t(2));
        QCOMPARE(pairs[0].id, reserve[1].id);
        QCOMPARE(pairs[1].id, reserve[0].id);
        shell.stepDone();
        QCOMPARE(shell.step(), Step::refusals);

        // An empty round moves on as soon as it is shown; the reserve starts right-first.
        int done = 0;
        VoiceSittingPairsModel empty(workspace(), {}, true, [&] { ++done; });
        // A round without pairs offers nothing to press, so it has to report itself done on
        // appearing or the writer would be stuck.
        empty.appeared();
        QCOMPARE(done, 1);
        VoiceSittingPairsModel round(workspace(), pairs, true, [&] { ++done; });
        QCOMPARE(round.positionLine(), QStringLiteral("One more on this · 1 of 2"));
        QCOMPARE(round.sentenceOfCard(0), pairs[0].right);
        QCOMPARE(round.sentenceOfCard(1), pairs[0].left);
    }

    void cardsAlternateAndAnswersReplaceEvidence()
    {
        const auto &pairs = VoiceSittingContent::pairs();
        VoiceSittingPairsModel model(workspace(), pairs, false, {});
        QCOMPARE(model.positionLine(), QStringLiteral("Pair 1 of 10"));
        QCOMPARE(model.sentenceOfCard(0), pairs[0].left);
        // Before an answer is given, the forward button acts as a pass.
        QVERIFY(model.forwardIsPass());
        QVERIFY(!model.showsPrevious());
        const QString id = pairs[0].id;

        model.pickCard(0);
        // What is stored is the side of the sentence, not the card's position. Here card 0 shows
        // the left sentence, but on the next pair it shows the right one.
        QCOMPARE(progress().pairAnswers.at(id).answer, AnswerCase::left);
        QVERIFY(model.isCardSelected(0));
        QVERIFY(model.isCardDimmed(1));
        QCOMPARE(model.replyNote(), pairs[0].leftNote);
        QCOMPARE(model.forwardTitle(), QStringLiteral("Next pair →"));
        QCOMPARE(evidenceSources(), QStringList{id});
        model.pickCard(1);
        QCOMPARE(progress().pairAnswers.at(id).answer, AnswerCase::right);
        // Still one entry: the new choice replaced the evidence of the first.
        QCOMPARE(evidenceSources(), QStringList{id});

        // Writing one's own: the card is drawn plain while composing, the margin keeps the remark.
        model.writeMyWay();
        QVERIFY(!model.isCardSelected(1) && !model.isCardDimmed(0) && !model.isCardDimmed(1));
        QCOMPARE(model.replyNote(), pairs[0].rightNote);
        model.setDraft(QStringLiteral(" \n "));
        QVERIFY(!model.canUseMine());
        model.setDraft(QStringLiteral("  The train was late and nobody spoke about it at all.  "));
        model.useMine();
        // The sentence is trimmed before it is stored, though spaces inside it are untouched.
        QCOMPARE(progress().pairAnswers.at(id),
                 Answer::own(QStringLiteral("The train was late and nobody spoke about it at all.")));
        // The writer's own sentence is not filed as evidence under the bare pair ID, so the entry
        // from the earlier pick has to be gone.
        QVERIFY(!evidenceSources().contains(id));
        QCOMPARE(model.index(), 1);
        QCOMPARE(model.sentenceOfCard(0), pairs[1].right);
        // Using one's own sentence has already moved the round to the second pair, so the reply
        // shown still speaks of the pair just left.
        QCOMPARE(model.lastReply()->note, VoiceSittingPairsModel::ownNote());
        const auto [l, r] = poleLabels(pairs[0].axis);
        QCOMPARE(model.listenedLine(),
                 QStringLiteral("That pair listened for ") + l.toLower() + QStringLiteral(" against ") + r.toLower() +
                     QLatin1Char('.'));

        // Back, then a side removes the own sentence's evidence.
        model.previous();
        // Going back drops the reply, as it would no longer belong to the pair before the one on
        // view.
        QVERIFY(!model.lastReply());
        QCOMPARE(model.ownSentence(), QStringLiteral("The train was late and nobody spoke about it at all."));
        model.writeMyWay();
        // Composing again starts from the stored sentence, not from an empty draft.
        QCOMPARE(model.draft(), QStringLiteral("The train was late and nobody spoke about it at all."));
        model.pickCard(0);
        // An exact match on the list shows both that the side's evidence is back and that nothing
        // of the own sentence remains.
        QCOMPARE(evidenceSources(), QStringList{id});
        QVERIFY(!model.isComposing());
    }

    void passAndTheLastPair()
    {
        const auto &all = VoiceSittingContent::pairs();
        std::vector<VoiceSittingContent::Pair> pairs{all[0], all[1]};
        int done = 0;
        std::optional<VoiceSittingPairsModel::Reply> replyAtDone;
        // The callback has to read the model, which does not exist yet when the lambda is made.
        // The pointer is filled in right after construction, before any call that can end the
        // round.
        VoiceSittingPairsModel *raw = nullptr;
        auto model = std::make_unique<VoiceSittingPairsModel>(workspace(), pairs, false, [&] {
            ++done;
            replyAtDone = raw->lastReply();
        });
        raw = model.get();
        model->pass();
        QCOMPARE(progress().pairAnswers.at(all[0].id).answer, AnswerCase::pass);
        QVERIFY(!model->lastReply());
        model->previous();
        // A pass rejects neither side in particular, so both cards are drawn dimmed when the
        // writer returns to it.
        QVERIFY(model->isCardDimmed(0) && model->isCardDimmed(1));
        QCOMPARE(model->forwardTitle(), QStringLiteral("Next pair →"));
        // The pass is already stored, so this moves to the last pair without recording a new
        // answer.
        model->next();
        // "Neither" on the last pair: the reply is set before onDone runs.
        model->neither();
        QCOMPARE(done, 1);
        QVERIFY(replyAtDone);
        QCOMPARE(replyAtDone->note, VoiceSittingPairsModel::neitherNote());
        // The index stays on the last pair instead of running past the end, so the model can still
        // be shown after the round is done.
        QCOMPARE(model->index(), 1);
        QCOMPARE(model->forwardTitle(), QStringLiteral("Finish the pairs"));
        model->next();
        // Pressing forward again on the last pair reports the end again; the callback is not
        // limited to one call.
        QCOMPARE(done, 2);
        QCOMPARE(model->index(), 1);
    }

    void soFarKeepsOneRowPerAxis()
    {
        const auto &pairs = VoiceSittingContent::pairs();
        VoiceSittingPairsModel model(workspace(), pairs, false, {});
        QVERIFY(model.soFar().empty());
        model.pass();
        // A pass says nothing about a leaning, so it adds no row.
        QVERIFY(model.soFar().empty());
        const VoiceSittingContent::Pair main = pairs[0];
        const std::optional<VoiceSittingContent::Pair> reserve = VoiceSittingContent::reservePair(main.axis);
        QVERIFY(reserve);
        // Recorded straight into the store, replacing the pass above. The model keeps no copy of
        // its own that would hide these answers from soFar().
        voice().recordPairAnswer(main.id, Answer{AnswerCase::left, {}});
        voice().recordPairAnswer(reserve->id, Answer{AnswerCase::right, {}});
        voice().recordPairAnswer(pairs[1].id, Answer{AnswerCase::neither, {}});
        const auto [l, r] = poleLabels(main.axis);
        const auto rows = model.soFar();
        QCOMPARE(rows.front().label, l + QStringLiteral(" / ") + r);
        // The main pair was answered left and its reserve right. The row follows the reserve, so
        // it names the right pole.
        QCOMPARE(rows.front().wording, QStringLiteral("leans ") + r.toLower());
        int sameAxis = 0;
        for (const auto &row : rows)
            sameAxis += row.label == rows.front().label;
        // Two answers on one axis must share a row. Comparing labels finds a second row wherever
        // it stands in the list.
        QCOMPARE(sameAxis, 1);
    }
};

QTEST_GUILESS_MAIN(TestVoiceLabSitting)
#include "tst_voicelab_sitting.moc"
