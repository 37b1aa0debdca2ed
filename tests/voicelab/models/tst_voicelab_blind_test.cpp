#include "Awaiting.h"
#include "WorkspaceFixture.h"
#include "llm/LLMError.h"
#include "model/voice/VoiceProfile.h"
#include "voice/engine/VoiceImitating.h"
#include "voice/engine/VoicePortraitWriting.h"
#include "voicelab/models/VoiceLabBlindTestModel.h"
#include "workspace/WorkspaceVoice.h"

#include <QPromise>

using namespace scrivet;
using namespace scrivet::test;
using State = VoiceLabBlindTestModel::State;

namespace {

// An imitator whose calls the test answers or fails by hand.
class HandAnsweredImitator final : public VoiceImitating {
public:
    QFuture<QString> imitateParagraph(const VoiceSittingContent::ParagraphSource &, const QString &, qint64) override
    {
        // QPromise can't be copied, so a shared pointer lets the list keep it. It has to outlive
        // this call: a promise destroyed unfinished cancels its future, and the round would no
        // longer be waiting.
        auto promise = std::make_shared<QPromise<QString>>();
        promise->start();
        calls.push_back(promise);
        return promise->future();
    }
    void answer(size_t index, const QString &text)
    {
        calls[index]->addResult(text);
        calls[index]->finish();
    }
    void fail(size_t index)
    {
        // The exception only marks the future as failed; finish() is still needed to complete it.
        // A given call is either answered or failed, not both.
        calls[index]->setException(std::make_exception_ptr(LLMError::server(500, QStringLiteral("down"))));
        calls[index]->finish();
    }
    std::vector<std::shared_ptr<QPromise<QString>>> calls;
};

// A portrait writer that never answers: only scheduled refreshes matter here.
class SilentPortraitWriter final : public VoicePortraitWriting {
public:
    QFuture<VoicePortraitReading> writePortrait(const VoicePortraitMaterial &) override
    {
        // The promise is started but not finished, so the returned future stays pending for as
        // long as this writer lives.
        m_promise.start();
        return m_promise.future();
    }

private:
    QPromise<VoicePortraitReading> m_promise;
};

// Plain prose the detectors can measure, nothing like any built-in paragraph.
QString prose(int sentences)
{
    static const QStringList lines{
        QStringLiteral("The harbour was quiet that morning and the boats waited."),
        QStringLiteral("I walked along the wall and counted the gulls twice."),
        QStringLiteral("Nobody came to open the shop before the bell rang."),
        QStringLiteral("We ate bread on the steps and watched the harbour fill."),
    };
    QStringList out;
    // The lines repeat in order once they run out: prose(4) uses each one once, prose(6) adds the
    // first two again, and prose(0) is an empty string.
    for (int i = 0; i < sentences; ++i)
        out.append(lines[i % lines.size()]);
    return out.join(u' ');
}

} // namespace

class TestVoiceLabBlindTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkspaceFixture> m_fixture;
    // Shared with the workspace, so a test can answer calls that the model made through the
    // workspace.
    std::shared_ptr<HandAnsweredImitator> m_imitator;
    // Counts runs of the callback that model() passes in.
    int m_back = 0;
    WorkspaceStore &workspace() { return m_fixture->workspace(); }
    WorkspaceVoice &voice() { return workspace().voice(); }

    // Each flag set to false leaves one requirement of a round unmet and the other two in place.
    void prepare(bool imitator = true, bool rewrite = true, bool portrait = true)
    {
        // The profile the written portrait goes on.
        QVERIFY(voice().updateVoiceDecisions([](VoiceDecisions &d) { d.introDismissed = true; }));
        workspace().setVoicePortraitWriter(std::make_shared<SilentPortraitWriter>());
        if (imitator)
            workspace().setVoiceImitator(m_imitator);
        // A rewrite of one paragraph is enough to make a round playable. It is stored under the id
        // of the first built-in source.
        if (rewrite)
            voice().storeSittingRewrite(VoiceSittingContent::paragraphSources().front().id, prose(4));
        // The fetched profile is used straight away, which relies on the decisions update at the
        // top having run first.
        if (portrait) {
            VoicePortraitReading reading;
            reading.brief.summary = QStringLiteral("Plain.");
            voice().fetchVoiceProfile()->setReading(reading);
        }
    }

    // The callback captures this test object. Tests keep the model in a local variable, so it is
    // gone before cleanup() resets the workspace it was built on.
    std::unique_ptr<VoiceLabBlindTestModel> model()
    {
        return std::make_unique<VoiceLabBlindTestModel>(workspace(), [this] { ++m_back; });
    }

    // Plays a round to the pick; the writer picks card `card`.
    void playAndPick(VoiceLabBlindTestModel &m, bool writersOnLeft, int card)
    {
        // The size before the round starts is the index its call will get: 0 for a first round, 1
        // for a second. This relies on startRound() calling the imitator before it returns.
        const size_t call = m_imitator->calls.size();
        QFuture<void> round = m.startRound(writersOnLeft);
        QCOMPARE(m.state(), State::waiting);
        m_imitator->answer(call, QStringLiteral("Scrivet's page."));
        QVERIFY(awaitFuture(round));
        QCOMPARE(m.state(), State::ready);
        QVERIFY(m.pick(card));
    }

private slots:
    // Qt Test runs this before every test and every data row, so no rounds or imitator calls carry
    // over between them.
    void init()
    {
        m_fixture = std::make_unique<WorkspaceFixture>();
        m_imitator = std::make_shared<HandAnsweredImitator>();
        m_back = 0;
    }
    void cleanup() { m_fixture.reset(); }

    void aRoundCanBePlayedOnlyWithEverythingInPlace_data()
    {
        QTest::addColumn<bool>("imitator");
        QTest::addColumn<bool>("rewrite");
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<bool>("playable");
        QTest::newRow("all in place") << true << true << true << true;
        QTest::newRow("no imitator") << false << true << true << false;
        QTest::newRow("no rewrite") << true << false << true << false;
        QTest::newRow("no written portrait") << true << true << false << false;
    }
    void aRoundCanBePlayedOnlyWithEverythingInPlace()
    {
        QFETCH(bool, imitator);
        QFETCH(bool, rewrite);
        QFETCH(bool, portrait);
        QFETCH(bool, playable);
        prepare(imitator, rewrite, portrait);
        auto m = model();
        // The offer is checked before appeared(), while no round is under way.
        QCOMPARE(m->canPlayBlindRound(), playable);
        // Appearing starts a round exactly when the offer could.
        m->appeared();
        QCOMPARE(m->state(), playable ? State::waiting : State::none);
        QCOMPARE(m->heading(), playable ? QStringLiteral("Which one is yours?") : QStringLiteral("Spot the Scrivet"));
    }

    void appearingShowsARoundInProgressAsItStands()
    {
        prepare();
        auto first = model();
        first->appeared();
        QCOMPARE(m_imitator->calls.size(), size_t(1));
        // A second model on the same workspace picks up the waiting round: the call count stays at
        // 1, yet the prompt is already that of a round.
        auto again = model();
        again->appeared();
        QCOMPARE(m_imitator->calls.size(), size_t(1));
        QVERIFY(again->prompt().startsWith(QStringLiteral("Both are rewrites of the plain ")));
    }

    void theWritersCardLandsOnEitherSide()
    {
        prepare();
        auto m = model();
        int left = 0;
        // The rounds are left unanswered, so each start has to replace a waiting round and choose
        // the side afresh. If a waiting round blocked the next, left would end at 0 or 64. With
        // even odds, 64 equal sides in a row have a chance of 1 in 2^63.
        for (int i = 0; i < 64; ++i) {
            m->startRound();
            left += m->round()->writersOnLeft ? 1 : 0;
        }
        QVERIFY(left > 0 && left < 64);
    }

    void thePickRevealsTheCardsAndCountsTheRound_data()
    {
        QTest::addColumn<bool>("writersOnLeft");
        QTest::addColumn<int>("card");
        QTest::addColumn<bool>("spotted");
        // Card 0 is A, on the left, and card 1 is B. The writer is spotted when the picked card is
        // their own: with writersOnLeft false their card is 1, so picking 0 takes Scrivet's.
        QTest::newRow("own card A") << true << 0 << true;
        QTest::newRow("own card B") << false << 1 << true;
        QTest::newRow("Scrivet's card A") << false << 0 << false;
        QTest::newRow("Scrivet's card B") << true << 1 << false;
    }
    void thePickRevealsTheCardsAndCountsTheRound()
    {
        QFETCH(bool, writersOnLeft);
        QFETCH(int, card);
        QFETCH(bool, spotted);
        prepare();
        auto m = model();
        QCOMPARE(m->tallyLine(), QStringLiteral("No rounds yet."));
        playAndPick(*m, writersOnLeft, card);
        QCOMPARE(m->state(), State::picked);
        QCOMPARE(m->pickedCard(), std::optional(card));
        QCOMPARE(m->round()->spotted, std::optional(spotted));
        QCOMPARE(m->heading(),
                 spotted ? QStringLiteral("You found yourself.") : QStringLiteral("That one was Scrivet."));
        QVERIFY(m->prompt().isEmpty());
        QCOMPARE(m->tallyLine(),
                 spotted ? QStringLiteral("One round. You spotted Scrivet.")
                         : QStringLiteral("One round. Scrivet passed for you."));
        // A second pick counts nothing.
        QVERIFY(!m->pick(1 - card));
        QCOMPARE(m->tally().second, qint64(1));
    }

    void aFailedRewriteRecordsNothing()
    {
        prepare();
        auto m = model();
        QFuture<void> round = m->startRound(true);
        m_imitator->fail(0);
        // A failed rewrite still completes the round's future; the failure shows in the state
        // instead.
        QVERIFY(awaitFuture(round));
        QCOMPARE(m->state(), State::failed);
        QVERIFY(!m->pick(0));
        QCOMPARE(m->tally(), std::make_pair(qint64(0), qint64(0)));
        m->back();
        QCOMPARE(m_back, 1);
    }

    void theGiveawayListsTellsInTheirOwnOrder()
    {
        prepare();
        auto m = model();
        playAndPick(*m, true, 1);
        // A note of white space alone doesn't count as something to tell.
        m->setNote(QStringLiteral(" \n "));
        QVERIFY(!m->canTellBrief());
        // Toggled in the reverse of their listed order, to show that the text follows the list and
        // not the clicks. The unknown tell is dropped, and the trimmed note comes last.
        m->toggleTell(QStringLiteral("Too sure of itself"));
        m->toggleTell(QStringLiteral("Too tidy"));
        m->toggleTell(QStringLiteral("Not one of the options"));
        QVERIFY(m->canTellBrief());
        m->setNote(QStringLiteral("  It rhymed. "));
        QCOMPARE(m->tellsText(), QStringLiteral("Too tidy; Too sure of itself; It rhymed."));
        // A second toggle takes the tell out again.
        m->toggleTell(QStringLiteral("Too tidy"));
        QCOMPARE(m->tellsText(), QStringLiteral("Too sure of itself; It rhymed."));
        QVERIFY(m->tellBrief());
        QVERIFY(m->noted());
        QVERIFY(voice().hasPendingPortraitRefresh());
        QCOMPARE(m->lastGiveaways(), QStringList{QStringLiteral("Too sure of itself; It rhymed.")});
    }

    // The giveaway goes to the round on view, even when another round was
    // recorded after its pick.
    void theGiveawayGoesToTheRoundOnView()
    {
        prepare();
        auto m = model();
        playAndPick(*m, true, 0);
        m_fixture->clock().set(WorkspaceFixture::at(2));
        // Recorded straight on the voice, so the newest record is no longer the round this model
        // shows.
        voice().recordBlindTest(QStringLiteral("coat"), false);
        m->toggleTell(QStringLiteral("Too tidy"));
        QVERIFY(m->tellBrief());
        const std::vector<VoiceDecisions::BlindTest> tests = voice().voiceDecisions().blindTests;
        QCOMPARE(tests.size(), size_t(2));
        QCOMPARE(tests.front().gaveAway, std::optional(QStringLiteral("Too tidy")));
        QCOMPARE(tests.back().gaveAway, std::nullopt);
    }

    // "Noted." shows only when the giveaway was stored.
    void aGiveawayAlreadyToldIsNotNotedAgain()
    {
        prepare();
        auto m = model();
        playAndPick(*m, true, 0);
        // Fills in the giveaway of the model's own round from outside, so the model's form is
        // still untold when tellBrief() runs.
        QVERIFY(voice().updateVoiceDecisions(
            [](VoiceDecisions &d) { d.blindTests.back().gaveAway = QStringLiteral("Told elsewhere"); }));
        m->toggleTell(QStringLiteral("Too tidy"));
        QVERIFY(!m->tellBrief());
        QVERIFY(!m->noted());
        QVERIFY(!voice().hasPendingPortraitRefresh());
        QCOMPARE(voice().voiceDecisions().blindTests.back().gaveAway, std::optional(QStringLiteral("Told elsewhere")));
    }

    void anotherRoundThatCannotStartLeavesTheOldOneWithAnEmptyForm()
    {
        prepare();
        auto m = model();
        playAndPick(*m, true, 0);
        m->setShowSource(true);
        m->toggleTell(QStringLiteral("Too tidy"));
        QVERIFY(m->tellBrief());
        // Without an imitator the next start can't go ahead. Its future still completes, the
        // picked round stays, and the form is cleared.
        workspace().setVoiceImitator(nullptr);
        QVERIFY(!m->canPlayBlindRound());
        QVERIFY(awaitFuture(m->startRound(false)));
        QCOMPARE(m->state(), State::picked);
        QVERIFY(m->tells().isEmpty());
        QVERIFY(!m->noted());
        QVERIFY(!m->showSource());
        // The cleared form accepts a new note, but the old round already has its giveaway, so
        // telling fails and the stored text stays.
        m->setNote(QStringLiteral("Again."));
        QVERIFY(!m->tellBrief());
        QCOMPARE(voice().voiceDecisions().blindTests.back().gaveAway, std::optional(QStringLiteral("Too tidy")));
    }

    void aNewRoundHasItsOwnForm()
    {
        prepare();
        auto m = model();
        playAndPick(*m, true, 0);
        m->toggleTell(QStringLiteral("Too tidy"));
        QVERIFY(m->tellBrief());
        m_fixture->clock().set(WorkspaceFixture::at(2));
        // The writer's card is now 1, so picking 0 lets Scrivet pass. The first round was spotted,
        // hence 1 time in 2 rounds.
        playAndPick(*m, false, 0);
        QVERIFY(!m->noted());
        m->toggleTell(QStringLiteral("The rhythm's off"));
        QVERIFY(m->tellBrief());
        QCOMPARE(m->lastGiveaways(), (QStringList{QStringLiteral("Too tidy"), QStringLiteral("The rhythm's off")}));
        QCOMPARE(m->tallyLine(), QStringLiteral("Scrivet has passed for you 1 time in 2 rounds."));
    }

    void theMarginShowsTheLastFiveGiveaways()
    {
        // No prepare() here: listing giveaways needs decisions alone, not a playable round.
        QVERIFY(voice().updateVoiceDecisions([](VoiceDecisions &d) {
            for (int i = 1; i <= 7; ++i)
                d.blindTests.push_back(
                    {QStringLiteral("weekend"), WorkspaceFixture::at(i), true, QStringLiteral("Tell %1").arg(i)});
        }));
        auto m = model();
        // Of the seven stored, the first two fall away and the rest stay oldest first.
        QCOMPARE(m->lastGiveaways(),
                 (QStringList{QStringLiteral("Tell 3"), QStringLiteral("Tell 4"), QStringLiteral("Tell 5"),
                              QStringLiteral("Tell 6"), QStringLiteral("Tell 7")}));
    }
};

// The tests need an event loop but no windows. The moc output is included below because a class
// with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestVoiceLabBlindTest)
#include "tst_voicelab_blind_test.moc"
