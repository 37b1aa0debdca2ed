/*
 * Tests the store that keeps a piece's mentor context: its window of recent turns, focus, pending
 * proposal, beat map and register baseline. Tests change the context through the store's methods,
 * then check the version counter, the save count or the values read back after a reopen. The
 * window tests keep two things apart: turns inserted as InterviewTurn objects, and the encoded
 * window in the context, which the store brings into line with them. Times come from the fixture's
 * clock, so a turn's creation time is known and can be compared.
 */
#include "ThreadPoolHold.h"
#include "WorkspaceFixture.h"
#include "core/WorkPool.h"
#include "model/conversation/InterviewTurn.h"
#include "model/discovery/MentorContext.h"
#include "workspace/MentorContextStore_p.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace scrivet;
using namespace scrivet::test;

namespace {

using Routing = QualitySignal::Routing;

// Leaves everything but the routing at its defaults, so the signal carries no resolution and no
// beat updates. A call with one argument can only mean this overload, since the other gives its
// resolution no default.
QualitySignal signalWith(Routing::Probe probe)
{
    QualitySignal signal;
    signal.routing.next = probe;
    return signal;
}

QualitySignal signalWith(std::variant<Routing::Proceed, Routing::Probe, Routing::Reclassify> next,
                         std::optional<ProposalResolution> resolution)
{
    QualitySignal signal;
    signal.routing.next = std::move(next);
    signal.proposalResolution = std::move(resolution);
    return signal;
}

// The evidence is fixed, so two calls with the same arguments give equal targets. The tests rely
// on this when they propose the same thing twice and when they compare a ruled-out swap with a
// freshly built one.
ReclassificationTarget toMode(Mode mode, std::optional<QString> objective = std::nullopt)
{
    ReclassificationTarget target;
    target.proposedMode = mode;
    target.proposedObjective = std::move(objective);
    target.evidence = QStringLiteral("The river keeps coming back.");
    return target;
}

} // namespace

// Qt Test runs each private slot as a test, with init before it and cleanup after it. Where a slot
// has a _data partner, this happens once per row, so rows share no workspace.
class TestMentorContextStore : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkspaceFixture> m_fixture;
    // Not owned here. It is found again after a reopen, so a pointer or reference taken from the
    // piece or its context before reload() must not be used after it.
    Project *m_piece = nullptr;

    MentorContextStore &mentor() { return m_fixture->mentor(); }
    // Makes the context when the piece has none, so a mere read through this helper can change the
    // workspace. A test about a piece without a context has to make its checks before calling it.
    MentorContext &context() { return mentor().fetchOrCreateContext(*m_piece); }

    // Reopens the store and finds the piece again, so values come from disk.
    void reload()
    {
        // The id is read before the reopen, while the old object can still be used; it is what
        // finds the same piece in the reopened store.
        const QUuid id = m_piece->id();
        m_fixture->reopen();
        m_piece = m_fixture->context().object<Project>(id);
        QVERIFY(m_piece);
    }

    // The texts of the turns in the piece's window.
    QStringList windowTexts()
    {
        QStringList texts;
        // A window that does not decode reads as an empty list here, so a test that must tell the
        // two apart decodes the window itself. value_or returns a vector of its own, which the
        // loop keeps alive.
        for (const MentorTurn &turn :
             MentorTurn::decodeWindow(context().recentTurnsJSON()).value_or(std::vector<MentorTurn>()))
            texts.append(turn.text);
        return texts;
    }

    // The turn number, 3, and the question are the same each time, so two proposals differ only by
    // their targets. Tests that fold in a newer proposal use turn 7 to tell it from this one.
    void propose(const ReclassificationTarget &target)
    {
        mentor().setPendingProposal(*m_piece, PendingProposal{target, 3, QStringLiteral("Is this a story?")});
    }

private Q_SLOTS:
    // Transactional mode and this objective are the starting values that tests compare with when
    // an answer should leave the piece alone. Proposals name other modes, so a change shows.
    void init()
    {
        m_fixture = std::make_unique<WorkspaceFixture>();
        m_piece = m_fixture->project(QStringLiteral("Piece"));
        m_piece->objective.set(QStringLiteral("Get the scholarship."));
        m_piece->setMode(Mode::transactional);
    }
    void cleanup() { m_fixture.reset(); }

    // The emptiness check comes first because both snapshot() and context() make a context when
    // there is none. The default snapshot shows that the new one starts with no turns and version
    // zero.
    void aSnapshotOfAPieceWithoutContextMakesOne()
    {
        QVERIFY(m_piece->mentorContexts.isEmpty());
        QCOMPARE(mentor().snapshot(*m_piece), MentorContextStore::Snapshot{});
        QCOMPARE(m_piece->mentorContexts.size(), 1);
        QCOMPARE(&context(), m_piece->mentorContexts().first()); // first-or-create finds the same one
        QCOMPARE(m_piece->mentorContexts.size(), 1);
    }

    void theWindowKeepsTheNewest32Turns()
    {
        for (int i = 1; i <= 33; ++i) {
            // Odd numbers speak as the mentor and even ones as the writer, each at its own minute.
            // With 33 turns and room for 32, exactly "Turn 1" falls out.
            mentor().appendTurn(*m_piece,
                                MentorTurn{i % 2 ? InterviewSpeaker::mentor : InterviewSpeaker::writer,
                                           QStringLiteral("Turn %1").arg(i), WorkspaceFixture::at(1, i)});
        }
        reload();
        const auto turns = MentorTurn::decodeWindow(context().recentTurnsJSON());
        QVERIFY(turns);
        QCOMPARE(turns->size(), size_t(32));
        QCOMPARE(turns->front().text, QStringLiteral("Turn 2"));
        QCOMPARE(turns->back().text, QStringLiteral("Turn 33"));
        QCOMPARE(turns->back().createdAt, WorkspaceFixture::at(1, 33));
        const auto snapshot = mentor().snapshot(*m_piece);
        // The version counts writes, not turns held: 33 appends give 33, although the window has
        // 32 turns.
        QCOMPARE(snapshot.version, 33);
        QCOMPARE(snapshot.turnCount, 32);
        QCOMPARE(snapshot.lastTurnText, QStringLiteral("Turn 33"));
    }

    // The first turn of a piece without a context makes the context and
    // writes it with the window, and with what else was pending, in one
    // save: a long turn's text is committed once.
    void theFirstTurnMakesItsContextInTheSameSave()
    {
        // Saves what init left pending, so that the spy below counts nothing of it and the seed
        // text is the one change waiting when the turn is appended.
        m_fixture->context().save();
        m_piece->seedText.set(QStringLiteral("A letter about the boat"));
        QSignalSpy saves(&m_fixture->context(), &store::Context::didSave);
        mentor().appendTurn(
            *m_piece, MentorTurn{InterviewSpeaker::mentor, QStringLiteral("What stays?"), WorkspaceFixture::at(1)});
        QCOMPARE(saves.size(), 1);
        QVERIFY(!m_fixture->context().hasChanges());
        QCOMPARE(m_piece->mentorContexts.size(), 1);
        reload();
        QCOMPARE(m_piece->seedText(), QStringLiteral("A letter about the boat"));
        QCOMPARE(mentor().snapshot(*m_piece).lastTurnText, QStringLiteral("What stays?"));
        QCOMPARE(m_piece->mentorContexts.size(), 1);
    }

    // A stored turn taken into the window on a worker is kept as appendTurn
    // would have kept it, in its place whatever the window went through
    // meanwhile: a turn stored after it and appended meanwhile stays after
    // it, a window that does not decode is copied beside the store first, a
    // piece without a context gets one. Kept in one save, with the version
    // moved on by one.
    void aTurnTakenInAsideIsKeptAsAppendTurnWould_data()
    {
        QTest::addColumn<bool>("earlier");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("window");
        QTest::addColumn<int>("copies");
        const QString added = QStringLiteral("Added aside.");
        // Here the turn was stored but never appended, so the window holds "Earlier." alone until
        // the store takes the other in. No copy is made, because the window decodes.
        QTest::newRow("a window left as it was") << true << QString() << QStringList{"Earlier.", added} << 0;
        QTest::newRow("a turn stored after it meanwhile")
            << true << QStringLiteral("appended") << QStringList{"Earlier.", added, "Meanwhile."} << 0;
        // The unreadable bytes replace a window that held "Earlier.", yet that turn is expected
        // back: it is stored as well, so the new window can be filled from the stored turns.
        QTest::newRow("a window that does not decode")
            << true << QStringLiteral("unreadable") << QStringList{"Earlier.", added} << 1;
        QTest::newRow("a piece without a context") << false << QString() << QStringList{added} << 0;
    }

    void aTurnTakenInAsideIsKeptAsAppendTurnWould()
    {
        QFETCH(bool, earlier);
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, window);
        QFETCH(int, copies);
        // Inserts a stored turn and returns the matching window turn without appending it. The
        // clock is set first because the turn takes its creation time from it, and both forms must
        // carry the same time to count as one turn.
        const auto store = [this](InterviewSpeaker speaker, const QString &text, qint64 order, int minute) {
            m_fixture->clock().set(WorkspaceFixture::at(1, minute));
            auto *turn = m_fixture->context().insert(
                std::make_unique<InterviewTurn>(speaker, text, order, std::nullopt, m_fixture->clock()));
            turn->project.set(m_piece);
            return MentorTurn{speaker, text, turn->createdAt()};
        };
        if (earlier)
            mentor().appendTurn(*m_piece, store(InterviewSpeaker::writer, QStringLiteral("Earlier."), 0, 1));
        // Done after the earlier append, which would otherwise find the bad bytes itself and make
        // the copy before the part under test.
        if (meanwhile == QLatin1String("unreadable"))
            context().recentTurnsJSON.set(QByteArrayLiteral("[{not json"));
        // The returned window turn is dropped on purpose: stored but not appended is the state
        // that the call below has to mend.
        store(InterviewSpeaker::mentor, QStringLiteral("Added aside."), 1, 2);
        // Called before the save, so that whatever it changes is written before the version is
        // read and the saves are counted. It matters in the last row, where no earlier append has
        // made a context.
        mentor().contextOf(*m_piece);
        m_fixture->context().save();
        const qint64 version = mentor().contextOf(*m_piece).version();
        const bool appended = meanwhile == QLatin1String("appended");
        QSignalSpy saves(&m_fixture->context(), &store::Context::didSave);
        {
            // The hold lasts to the end of the block, so it covers both the call and the append
            // that happens meanwhile.
            ThreadPoolHold hold;
            mentor().takeInStoredTurnsAside(*m_piece);
            if (appended)
                mentor().appendTurn(*m_piece, store(InterviewSpeaker::writer, QStringLiteral("Meanwhile."), 2, 3));
        }
        // The worker's result arrives later, so the test has to wait for it. Taking the turn in
        // costs one save and one version step; the append adds one of each, which gives two when a
        // turn came meanwhile.
        QTRY_VERIFY(!m_fixture->context().hasChanges() && saves.size() == (appended ? 2 : 1));
        QCOMPARE(context().version(), version + (appended ? 2 : 1));

        reload();
        const auto turns = MentorTurn::decodeWindow(context().recentTurnsJSON());
        QVERIFY(turns);
        QStringList texts;
        for (const MentorTurn &turn : *turns)
            texts.append(turn.text);
        QCOMPARE(texts, window);
        // The index comes from the expected list, which is valid because the line above has shown
        // that the window's texts match it. The time must be that of the storing, minute 2, not of
        // the moment the worker took the turn in.
        QCOMPARE(turns->at(window.indexOf(QStringLiteral("Added aside."))).createdAt, WorkspaceFixture::at(1, 2));
        const QDir kept(QFileInfo(m_fixture->path()).dir().filePath(QStringLiteral("Undecodable")));
        // A folder that was never made lists no files, so this also holds for the rows that expect
        // no copy.
        QCOMPARE(kept.entryList(QDir::Files).size(), copies);
    }

    // The rule a window takes stored turns in by: each it lacks before the
    // first of its turns stored after that one, the oldest beyond the size
    // dropped; turns it holds that are not stored stay where they are; a turn
    // with the same text said at another time is another turn.
    void theWindowTakesInTheStoredTurnsItLacks_data()
    {
        QTest::addColumn<QStringList>("window");
        QTest::addColumn<QStringList>("stored");
        // An empty list here stands for no result at all: the function returns nothing when the
        // window needs no change.
        QTest::addColumn<QStringList>("taken");
        // "text@minute"; a window of three.
        QTest::newRow("it lacks none") << QStringList{"a@1", "b@2"} << QStringList{"a@1", "b@2"} << QStringList();
        QTest::newRow("it lacks the newest")
            << QStringList{"a@1"} << QStringList{"a@1", "b@2"} << QStringList{"a@1", "b@2"};
        QTest::newRow("it lacks one before others")
            << QStringList{"a@1", "c@3"} << QStringList{"a@1", "b@2", "c@3"} << QStringList{"a@1", "b@2", "c@3"};
        // "a@1" is missing, but putting it before "b@2" would make four turns and the oldest,
        // "a@1" itself, would be dropped again. The window would end as it began, so no new one is
        // made.
        QTest::newRow("it lacks the oldest of a full window")
            << QStringList{"b@2", "c@3", "d@4"} << QStringList{"a@1", "b@2", "c@3", "d@4"} << QStringList();
        // "c@3" goes before "d@4", giving a, b, c, d; one too many for three, so "a@1" is dropped,
        // although it is the stored list that lacks it.
        QTest::newRow("a full window drops its oldest")
            << QStringList{"a@1", "b@2", "d@4"} << QStringList{"b@2", "c@3", "d@4"} << QStringList{"b@2", "c@3", "d@4"};
        QTest::newRow("a turn that is not stored stays")
            << QStringList{"x@1", "c@3"} << QStringList{"b@2", "c@3"} << QStringList{"x@1", "b@2", "c@3"};
        QTest::newRow("the same text said at another time")
            << QStringList{"a@1"} << QStringList{"a@1", "a@5"} << QStringList{"a@1", "a@5"};
        // The stored time is 400 ms later than the window's, but they fall in the same second and
        // so count as the same turn.
        QTest::newRow("dates to the second") << QStringList{"a@1"} << QStringList{"a@1.400"} << QStringList();
    }

    void theWindowTakesInTheStoredTurnsItLacks()
    {
        QFETCH(QStringList, window);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, taken);
        // Whole minutes are written "@m", and "@m.ms" adds milliseconds.
        const auto turnsOf = [](const QStringList &written) {
            std::vector<MentorTurn> turns;
            for (const QString &turn : written) {
                const QStringList parts = turn.split(QLatin1Char('@'));
                const QStringList at = parts.at(1).split(QLatin1Char('.'));
                // value(1) gives an empty string when no milliseconds are written, and toInt()
                // makes that 0, so "a@1" is the full minute. The speaker is the same throughout,
                // leaving text and time to tell turns apart.
                turns.push_back(MentorTurn{InterviewSpeaker::mentor, parts.at(0),
                                           WorkspaceFixture::at(1, at.at(0).toInt()).addMSecs(at.value(1).toInt())});
            }
            return turns;
        };
        const std::optional<std::vector<MentorTurn>> made = detail::windowTakingIn(turnsOf(window), turnsOf(stored), 3);
        QCOMPARE(made.has_value(), !taken.isEmpty());
        if (made)
            QCOMPARE(*made, turnsOf(taken));
    }

    // The turns a piece stored that its window lacks (the application ended
    // before the window took them in) are in the window from the next launch
    // on, each before the turns stored after it, and so in the file; a window
    // that holds every stored turn is left as it is.
    void theLaunchTakesStoredTurnsIntoTheWindow_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("window");
        QTest::addColumn<QStringList>("taken");
        const QString opener = QStringLiteral("What stays with you?");
        const QString answer = QStringLiteral("The rope.");
        QTest::newRow("an opener with an empty window") << QStringList{opener} << QStringList() << QStringList{opener};
        // The opener is stored at minute 0 and the answer at minute 1, and the window has the
        // answer alone. The opener must go in front of it, not at the end as an append would put
        // it.
        QTest::newRow("an opener the writer answered")
            << QStringList{opener, answer} << QStringList{answer} << QStringList{opener, answer};
        QTest::newRow("a window that holds every turn")
            << QStringList{opener, answer} << QStringList{opener, answer} << QStringList{opener, answer};
    }

    void theLaunchTakesStoredTurnsIntoTheWindow()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, window);
        QFETCH(QStringList, taken);
        std::vector<MentorTurn> held;
        for (qsizetype i = 0; i < stored.size(); ++i) {
            const InterviewSpeaker speaker = i % 2 ? InterviewSpeaker::writer : InterviewSpeaker::mentor;
            m_fixture->clock().set(WorkspaceFixture::at(1, int(i)));
            auto *turn = m_fixture->context().insert(
                std::make_unique<InterviewTurn>(speaker, stored.at(i), i, std::nullopt, m_fixture->clock()));
            turn->project.set(m_piece);
            // Rows choose the held turns by text, so the texts within a row must differ. The turns
            // are collected in stored order, and each takes the stored turn's own time so that it
            // is recognised.
            if (window.contains(stored.at(i)))
                held.push_back(MentorTurn{speaker, stored.at(i), turn->createdAt()});
        }
        context().recentTurnsJSON.set(*MentorTurn::encodeWindow(held));
        reload();
        // Read after the reopen and before the launch, so the difference checked below is due to
        // the launch alone.
        const qint64 version = context().version();

        m_fixture->workspace().bootstrap();
        QTRY_COMPARE(windowTexts(), taken);
        // In the row where the window is already whole, the wait above succeeds at once. Letting
        // the pool finish and its events run gives an unwanted write the chance to show before the
        // version is compared.
        workPool()->waitForDone();
        drainEvents();
        QTRY_VERIFY(!m_fixture->context().hasChanges());
        QCOMPARE(context().version(), version + (taken == window ? 0 : 1));
        reload();
        QCOMPARE(windowTexts(), taken);
    }

    // A window found to lack none of the stored turns, as a turn is added to
    // it, on a worker or at a quit, takes in a turn stored after that all the
    // same, at the next quit.
    void aWindowFoundWholeTakesInATurnStoredAfter_data()
    {
        QTest::addColumn<QString>("found");
        QTest::newRow("as a turn is added") << QStringLiteral("appended");
        QTest::newRow("on a worker") << QStringLiteral("aside");
        QTest::newRow("at a quit") << QStringLiteral("quit");
    }

    // Brings the window to hold the opener in one of three ways, has the store look again and find
    // nothing lacking, and then stores another turn. The last call must notice it, so an earlier
    // finding that the window was whole may not be relied on.
    void aWindowFoundWholeTakesInATurnStoredAfter()
    {
        QFETCH(QString, found);
        const auto store = [this](InterviewSpeaker speaker, const QString &text, qint64 order, int minute) {
            m_fixture->clock().set(WorkspaceFixture::at(1, minute));
            auto *turn = m_fixture->context().insert(
                std::make_unique<InterviewTurn>(speaker, text, order, std::nullopt, m_fixture->clock()));
            turn->project.set(m_piece);
            return MentorTurn{speaker, text, turn->createdAt()};
        };
        const QString opener = QStringLiteral("What stays with you?");
        const MentorTurn first = store(InterviewSpeaker::mentor, opener, 0, 1);
        if (found == QLatin1String("appended")) {
            mentor().appendTurn(*m_piece, first);
        } else {
            mentor().contextOf(*m_piece);
            if (found == QLatin1String("aside"))
                mentor().takeInStoredTurnsAside(*m_piece);
            else
                mentor().takeInStoredTurns(*m_piece);
        }
        // Waits because the "aside" row fills the window from a worker; the other two have filled
        // it already.
        QTRY_COMPARE(windowTexts(), QStringList{opener});
        mentor().takeInStoredTurns(*m_piece);
        QCOMPARE(windowTexts(), QStringList{opener});

        // Stored without an append, so the window cannot know of it until the next call looks at
        // the stored turns again.
        store(InterviewSpeaker::writer, QStringLiteral("The rope."), 1, 2);
        mentor().takeInStoredTurns(*m_piece);
        QCOMPARE(windowTexts(), (QStringList{opener, QStringLiteral("The rope.")}));
    }

    void anUnreadableWindowStartsAgainAndIsKeptBesideTheStore()
    {
        context().recentTurnsJSON.set(QByteArrayLiteral("[{not json"));
        mentor().appendTurn(*m_piece,
                            MentorTurn{InterviewSpeaker::writer, QStringLiteral("Hello."), WorkspaceFixture::at(2)});
        // No InterviewTurn was stored in this test, so there is nothing to refill the window from,
        // and the appended turn stands alone.
        QCOMPARE(mentor().snapshot(*m_piece).turnCount, 1);
        const QDir kept(QFileInfo(m_fixture->path()).dir().filePath(QStringLiteral("Undecodable")));
        QCOMPARE(kept.entryList(QDir::Files).size(), 1);
    }

    void anUnreadableWindowThatCannotBeCopiedStaysAsItIs()
    {
        // A file where the folder should be: the copy cannot be made.
        QFile blocker(QFileInfo(m_fixture->path()).dir().filePath(QStringLiteral("Undecodable")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        context().recentTurnsJSON.set(QByteArrayLiteral("[{not json"));
        mentor().appendTurn(*m_piece,
                            MentorTurn{InterviewSpeaker::writer, QStringLiteral("Hello."), WorkspaceFixture::at(2)});
        // Without a copy the old bytes would be lost by writing a new window, so they stay and the
        // appended turn is not in the window.
        QCOMPARE(context().recentTurnsJSON(), QByteArrayLiteral("[{not json"));
    }

    void focusWritesOnlyChanges()
    {
        mentor().setCurrentFocus(*m_piece, BeatID::stakes);
        const qint64 version = context().version();
        // Moves the clock on by a minute, so that a needless write of the same focus would show in
        // the update time as well as in the version.
        m_fixture->clock().advance(60'000);
        const QDateTime updated = context().updatedAt();
        mentor().setCurrentFocus(*m_piece, BeatID::stakes);
        QCOMPARE(context().version(), version);
        QCOMPARE(context().updatedAt(), updated);
        mentor().setCurrentFocus(*m_piece, std::nullopt);
        QCOMPARE(context().version(), version + 1);
        QVERIFY(!context().currentFocusRaw());

        // The baseline is written every time, even unchanged.
        mentor().setRegisterBaseline(*m_piece, 0.4);
        mentor().setRegisterBaseline(*m_piece, 0.4);
        // Counted from before the focus was cleared: one step for clearing it and one for each of
        // the two baseline writes.
        QCOMPARE(context().version(), version + 3);
    }

    void anEqualProposalIsNotWrittenAgain()
    {
        propose(toMode(Mode::narrative));
        const qint64 version = context().version();
        propose(toMode(Mode::narrative));
        QCOMPARE(context().version(), version);
    }

    void aProbeSetsTheFocusAndLeavesTheProposal()
    {
        propose(toMode(Mode::narrative));
        const qint64 version = context().version();
        // The signal carries no resolution, so the proposal stays pending while the focus moves,
        // and the whole signal costs one version step.
        mentor().applyQualitySignal(*m_piece, signalWith(Routing::Probe{BeatID::texture}), 4);
        QCOMPARE(context().currentFocus(), BeatID::texture);
        QVERIFY(context().pendingProposal());
        QCOMPARE(context().version(), version + 1);
    }

    void beatUpdatesReplaceTheirEntriesOnly()
    {
        // The raw bytes are compared, not the decoded map, so even writing an equal map in another
        // form would be noticed.
        const QByteArray untouched = context().beatSatisfactionMapJSON();
        mentor().applyQualitySignal(*m_piece, signalWith(Routing::Proceed{}, std::nullopt), 1);
        QCOMPARE(context().beatSatisfactionMapJSON(), untouched);

        QualitySignal first = signalWith(Routing::Proceed{}, std::nullopt);
        first.beatSatisfactionUpdates[BeatID::anchor] = BeatSatisfaction{BeatID::anchor, false, 0.2, {}};
        first.beatSatisfactionUpdates[BeatID::stakes] = BeatSatisfaction{BeatID::stakes, true, 0.9, {}};
        mentor().applyQualitySignal(*m_piece, first, 2);
        QualitySignal second = signalWith(Routing::Proceed{}, std::nullopt);
        // Names the anchor alone. Its distinctiveness goes from 0.2 to 0.7, while the stakes entry
        // from the first signal must survive, which leaves two entries after the reload.
        second.beatSatisfactionUpdates[BeatID::anchor] = BeatSatisfaction{BeatID::anchor, true, 0.7, {}};
        mentor().applyQualitySignal(*m_piece, second, 3);

        reload();
        const BeatMap map = context().beatSatisfactionMap();
        QCOMPARE(map.size(), size_t(2));
        QCOMPARE(map.at(BeatID::anchor).distinctiveness, 0.7);
        QVERIFY(map.at(BeatID::stakes).satisfied);
    }

    // The writer's answer to a pending reclassification, folded into the
    // context and the piece.
    void theWritersAnswerIsFolded_data()
    {
        QTest::addColumn<bool>("proposeFirst");
        QTest::addColumn<QualitySignal>("signal");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("objective");
        QTest::addColumn<bool>("door");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<int>("ruledOut");

        const ProposalResolution confirm{ProposalResolution::Confirm{}};
        const ProposalResolution reject{ProposalResolution::Reject{}};
        AmendedState amended;
        amended.mode = Mode::reflective;
        amended.objective = QStringLiteral("  Say why I left.  ");
        amended.modifiers = std::set<Modifier>{Modifier::voiceLoaded};
        const ProposalResolution amend{ProposalResolution::Amend{amended}};
        // Artistic differs from the narrative mode proposed first, so the checks can tell which of
        // the two proposals was applied, ruled out or kept.
        const Routing::Reclassify newer{toMode(Mode::artistic)};

        QTest::newRow("confirm takes the proposed mode")
            << true << signalWith(Routing::Proceed{}, confirm) << "narrative"
            << "Get the scholarship." << false << false << 0;
        QTest::newRow("confirm without a proposal only lowers the flag")
            << false << signalWith(Routing::Proceed{}, confirm) << "transactional"
            << "Get the scholarship." << false << false << 0;
        QTest::newRow("amend writes the writer's own state")
            << true << signalWith(Routing::Proceed{}, amend) << "reflective"
            << "Say why I left." << false << false << 0;
        QTest::newRow("reject rules the proposal out and keeps the flag")
            << true << signalWith(Routing::Proceed{}, reject) << "transactional"
            << "Get the scholarship." << true << false << 1;
        // The reject rules out the earlier narrative proposal, and the artistic one that came with
        // it is not left pending either. Just one hypothesis is ruled out.
        QTest::newRow("a new proposal with a reject ends with none pending")
            << true << signalWith(newer, reject) << "transactional"
            << "Get the scholarship." << true << false << 1;
        // The order matters here: the confirm has to be applied to the earlier proposal before the
        // new one takes its place, or the piece would turn artistic instead of narrative.
        QTest::newRow("a new proposal with a confirm applies the earlier and keeps the new")
            << true << signalWith(newer, confirm) << "narrative"
            << "Get the scholarship." << false << true << 0;
    }

    void theWritersAnswerIsFolded()
    {
        QFETCH(bool, proposeFirst);
        QFETCH(QualitySignal, signal);
        QFETCH(QString, mode);
        QFETCH(QString, objective);
        QFETCH(bool, door);
        QFETCH(bool, pending);
        QFETCH(int, ruledOut);

        // Raised beforehand, so that the rows can show an answer lowering it; a reject leaves it
        // up.
        m_piece->doorHypothesisFlag.set(true);
        if (proposeFirst)
            propose(toMode(Mode::narrative));
        const qint64 version = context().version();
        mentor().applyQualitySignal(*m_piece, signal, 7, QStringLiteral("Shall we try it as art?"));

        reload();
        QCOMPARE(m_piece->modeRaw(), mode);
        QCOMPARE(m_piece->objective(), objective);
        QCOMPARE(m_piece->doorHypothesisFlag(), door);
        QCOMPARE(context().pendingProposal().has_value(), pending);
        if (pending) {
            QCOMPARE(context().pendingProposal()->target.proposedMode, Mode::artistic);
            // The turn given with the signal, not the 3 of the earlier proposal, which shows that
            // the pending one is new.
            QCOMPARE(context().pendingProposal()->proposedAtTurn, 7);
            QCOMPARE(context().pendingProposal()->composedQuestion, QStringLiteral("Shall we try it as art?"));
        }
        const auto ruled = context().ruledOutHypotheses();
        QCOMPARE(qsizetype(ruled.size()), ruledOut);
        if (ruledOut) {
            QCOMPARE(ruled.front().proposedSwap, toMode(Mode::narrative));
            QCOMPARE(ruled.front().rejectedAtTurn, 7);
        }
        // However much the answer changes in the context and the piece, the signal is folded in as
        // one write. This holds even for a confirm with no proposal to apply.
        QCOMPARE(context().version(), version + 1);
    }

    void aBlankProposedObjectiveLeavesTheObjective()
    {
        // An objective of nothing but white space counts as none given. The confirm still takes
        // the mode, so the blank does not void the rest of the proposal.
        propose(toMode(Mode::narrative, QStringLiteral(" \n ")));
        mentor().applyQualitySignal(
            *m_piece, signalWith(Routing::Proceed{}, ProposalResolution{ProposalResolution::Confirm{}}), 5);
        QCOMPARE(m_piece->objective(), QStringLiteral("Get the scholarship."));
        QCOMPARE(m_piece->mode(), Mode::narrative);
    }

    // A failed save keeps the change in memory and writes it with the next save.
    void aFailedSaveIsRetriedByTheNext()
    {
        context();
        {
            PlainConnection other(m_fixture->path());
            // BEGIN IMMEDIATE takes SQLite's write lock at once, so the store's own connection
            // cannot write until the rollback below releases it.
            QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
            // Has to be set before the save fails. Qt Test also fails the test if the warning
            // never comes, so this checks that the failure is reported.
            QTest::ignoreMessage(
                QtWarningMsg,
                QRegularExpression(QStringLiteral("^\\[Workspace\\] A save failed \\(mentor-context\\)")));
            mentor().setCurrentFocus(*m_piece, BeatID::claim);
            QVERIFY(m_fixture->context().hasChanges());
            QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        }
        // Changes another field, so the focus found after the reload can only have been written
        // along with this save.
        mentor().setRegisterBaseline(*m_piece, 0.5);
        reload();
        QCOMPARE(context().currentFocus(), BeatID::claim);
        QCOMPARE(context().registerBaseline(), 0.5);
    }
};

// The tests need an event loop for worker results and waits, but no windows, so a core application
// is enough. The moc file is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TestMentorContextStore)
#include "tst_mentor_context_store.moc"
