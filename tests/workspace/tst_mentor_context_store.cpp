#include "WorkspaceFixture.h"
#include "model/discovery/MentorContext.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace scrivet;
using namespace scrivet::test;

namespace {

using Routing = QualitySignal::Routing;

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

ReclassificationTarget toMode(Mode mode, std::optional<QString> objective = std::nullopt)
{
    ReclassificationTarget target;
    target.proposedMode = mode;
    target.proposedObjective = std::move(objective);
    target.evidence = QStringLiteral("The river keeps coming back.");
    return target;
}

} // namespace

class TestMentorContextStore : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkspaceFixture> m_fixture;
    Project *m_piece = nullptr;

    MentorContextStore &mentor() { return m_fixture->mentor(); }
    MentorContext &context() { return mentor().fetchOrCreateContext(*m_piece); }

    // Reopens the store and finds the piece again, so values come from disk.
    void reload()
    {
        const QUuid id = m_piece->id();
        m_fixture->reopen();
        m_piece = m_fixture->context().object<Project>(id);
        QVERIFY(m_piece);
    }

    void propose(const ReclassificationTarget &target)
    {
        mentor().setPendingProposal(*m_piece, PendingProposal{target, 3, QStringLiteral("Is this a story?")});
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<WorkspaceFixture>();
        m_piece = m_fixture->project(QStringLiteral("Piece"));
        m_piece->objective.set(QStringLiteral("Get the scholarship."));
        m_piece->setMode(Mode::transactional);
    }
    void cleanup() { m_fixture.reset(); }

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
        QCOMPARE(snapshot.version, 33);
        QCOMPARE(snapshot.turnCount, 32);
        QCOMPARE(snapshot.lastTurnText, QStringLiteral("Turn 33"));
    }

    // The first turn of a piece without a context makes the context and
    // writes it with the window, and with what else was pending, in one
    // save: a long turn's text is committed once.
    void theFirstTurnMakesItsContextInTheSameSave()
    {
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

    // A turn added to the window by work that may run on a worker is kept as
    // appendTurn would have kept it, whatever the window went through
    // meanwhile: a turn appended meanwhile stays before it, a window that
    // does not decode is copied beside the store first, a piece without a
    // context gets one. Kept in one save, with the version moved on by one.
    void aTurnAddedAsideIsKeptAsAppendTurnWould_data()
    {
        QTest::addColumn<bool>("earlier");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("window");
        QTest::addColumn<int>("copies");
        const QString added = QStringLiteral("Added aside.");
        QTest::newRow("a window left as it was") << true << QString() << QStringList{"Earlier.", added} << 0;
        QTest::newRow("a turn appended meanwhile")
            << true << QStringLiteral("appended") << QStringList{"Earlier.", "Meanwhile.", added} << 0;
        QTest::newRow("a window that does not decode")
            << true << QStringLiteral("unreadable") << QStringList{added} << 1;
        QTest::newRow("a piece without a context") << false << QString() << QStringList{added} << 0;
    }

    void aTurnAddedAsideIsKeptAsAppendTurnWould()
    {
        QFETCH(bool, earlier);
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, window);
        QFETCH(int, copies);
        if (earlier) {
            mentor().appendTurn(
                *m_piece, MentorTurn{InterviewSpeaker::writer, QStringLiteral("Earlier."), WorkspaceFixture::at(1)});
        }
        if (meanwhile == QLatin1String("unreadable"))
            context().recentTurnsJSON.set(QByteArrayLiteral("[{not json"));
        const std::function<MentorContextStore::AddedTurn()> adding = mentor().addingTurn(
            *m_piece, MentorTurn{InterviewSpeaker::mentor, QStringLiteral("Added aside."), WorkspaceFixture::at(3)});
        QCOMPARE(m_piece->mentorContexts.size(), 1);
        const MentorContextStore::AddedTurn added = adding();
        if (meanwhile == QLatin1String("appended")) {
            mentor().appendTurn(
                *m_piece, MentorTurn{InterviewSpeaker::writer, QStringLiteral("Meanwhile."), WorkspaceFixture::at(2)});
        }
        const qint64 version = context().version();
        QSignalSpy saves(&m_fixture->context(), &store::Context::didSave);
        mentor().keepAdded(*m_piece, added);
        QCOMPARE(saves.size(), 1);
        QVERIFY(!m_fixture->context().hasChanges());
        QCOMPARE(context().version(), version + 1);

        reload();
        const auto turns = MentorTurn::decodeWindow(context().recentTurnsJSON());
        QVERIFY(turns);
        QStringList texts;
        for (const MentorTurn &turn : *turns)
            texts.append(turn.text);
        QCOMPARE(texts, window);
        QCOMPARE(turns->back().createdAt, WorkspaceFixture::at(3));
        const QDir kept(QFileInfo(m_fixture->path()).dir().filePath(QStringLiteral("Undecodable")));
        QCOMPARE(kept.entryList(QDir::Files).size(), copies);
    }

    void anUnreadableWindowStartsAgainAndIsKeptBesideTheStore()
    {
        context().recentTurnsJSON.set(QByteArrayLiteral("[{not json"));
        mentor().appendTurn(*m_piece,
                            MentorTurn{InterviewSpeaker::writer, QStringLiteral("Hello."), WorkspaceFixture::at(2)});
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
        QCOMPARE(context().recentTurnsJSON(), QByteArrayLiteral("[{not json"));
    }

    void focusWritesOnlyChanges()
    {
        mentor().setCurrentFocus(*m_piece, BeatID::stakes);
        const qint64 version = context().version();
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
        mentor().applyQualitySignal(*m_piece, signalWith(Routing::Probe{BeatID::texture}), 4);
        QCOMPARE(context().currentFocus(), BeatID::texture);
        QVERIFY(context().pendingProposal());
        QCOMPARE(context().version(), version + 1);
    }

    void beatUpdatesReplaceTheirEntriesOnly()
    {
        const QByteArray untouched = context().beatSatisfactionMapJSON();
        mentor().applyQualitySignal(*m_piece, signalWith(Routing::Proceed{}, std::nullopt), 1);
        QCOMPARE(context().beatSatisfactionMapJSON(), untouched);

        QualitySignal first = signalWith(Routing::Proceed{}, std::nullopt);
        first.beatSatisfactionUpdates[BeatID::anchor] = BeatSatisfaction{BeatID::anchor, false, 0.2, {}};
        first.beatSatisfactionUpdates[BeatID::stakes] = BeatSatisfaction{BeatID::stakes, true, 0.9, {}};
        mentor().applyQualitySignal(*m_piece, first, 2);
        QualitySignal second = signalWith(Routing::Proceed{}, std::nullopt);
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
        QTest::newRow("a new proposal with a reject ends with none pending")
            << true << signalWith(newer, reject) << "transactional"
            << "Get the scholarship." << true << false << 1;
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
            QCOMPARE(context().pendingProposal()->proposedAtTurn, 7);
            QCOMPARE(context().pendingProposal()->composedQuestion, QStringLiteral("Shall we try it as art?"));
        }
        const auto ruled = context().ruledOutHypotheses();
        QCOMPARE(qsizetype(ruled.size()), ruledOut);
        if (ruledOut) {
            QCOMPARE(ruled.front().proposedSwap, toMode(Mode::narrative));
            QCOMPARE(ruled.front().rejectedAtTurn, 7);
        }
        QCOMPARE(context().version(), version + 1);
    }

    void aBlankProposedObjectiveLeavesTheObjective()
    {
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
            QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
            QTest::ignoreMessage(
                QtWarningMsg,
                QRegularExpression(QStringLiteral("^\\[Workspace\\] A save failed \\(mentor-context\\)")));
            mentor().setCurrentFocus(*m_piece, BeatID::claim);
            QVERIFY(m_fixture->context().hasChanges());
            QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        }
        mentor().setRegisterBaseline(*m_piece, 0.5);
        reload();
        QCOMPARE(context().currentFocus(), BeatID::claim);
        QCOMPARE(context().registerBaseline(), 0.5);
    }
};

QTEST_GUILESS_MAIN(TestMentorContextStore)
#include "tst_mentor_context_store.moc"
