/*
 * Exercises the requests one room of the workspace leaves for another, and the gate that holds
 * back background work during a hand-off to the critique. Requests are left through the store and
 * collected later by a take call that names a piece, so most tests pair a matching take with a
 * repeated or mismatched one. They show that a mismatch costs an opening, a re-draft or a revision
 * arrival, while a brief sheet request survives it. The last tests queue work behind the gate,
 * change the workspace meanwhile, and then let the hold run out.
 */
#include "WorkspaceFixture.h"

#include <QSignalSpy>

using namespace scrivet;
using namespace scrivet::test;
using namespace std::chrono_literals;

class TestHandoffs : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkspaceFixture> m_fixture;
    // Borrowed from the fixture and set anew by init(). They don't survive a reopen, so tests that
    // need a piece afterwards look it up again.
    Project *m_a = nullptr;
    Project *m_b = nullptr;

    WorkspaceStore &workspace() { return m_fixture->workspace(); }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so no request or hold
    // carries over. Neither piece is active yet.
    void init()
    {
        m_fixture = std::make_unique<WorkspaceFixture>();
        m_a = m_fixture->project(QStringLiteral("A"));
        m_b = m_fixture->project(QStringLiteral("B"));
    }
    void cleanup() { m_fixture.reset(); }

    void anOpeningIsTakenOnceAndOnlyByItsPiece()
    {
        // The request is addressed to the active piece, so one must be set before it is made.
        workspace().setActiveProject(m_a);
        const CompositionOpening draft{CompositionOpening::WritersDraft{QStringLiteral("My own start.")}};
        workspace().requestCompositionOpening(draft);
        QCOMPARE(m_a->currentPhase(), Phase::composition);
        QCOMPARE(workspace().currentPhase(), Phase::composition);

        // The first take hands over the opening and empties the slot, so the same call right after
        // finds nothing.
        QCOMPARE(workspace().takePendingCompositionOpening(*m_a, std::nullopt), draft);
        QVERIFY(!workspace().takePendingCompositionOpening(*m_a, std::nullopt));

        // Left for A, seen first by B's room: lost for both.
        workspace().requestCompositionOpening(CompositionOpening{CompositionOpening::EmptyPage{}});
        QVERIFY(!workspace().takePendingCompositionOpening(*m_b, std::nullopt));
        QVERIFY(!workspace().takePendingCompositionOpening(*m_a, std::nullopt));
    }

    void aReDraftMatchesThePromptToo()
    {
        // The request is made while A has no prompt, so it names none. Taking it with the id of a
        // prompt added later is a mismatch, and that take uses it up.
        workspace().setActiveProject(m_a); // no prompt yet
        workspace().requestReDraft();
        Prompt *only = m_fixture->prompt(m_a, QStringLiteral("Only"));
        QVERIFY(!workspace().takePendingReDraftRequest(*m_a, only->id()));
        QVERIFY(!workspace().pendingReDraftRequest());

        // Activating A again picks up its only prompt, so this second request carries that
        // prompt's id and the take matches.
        workspace().setActiveProject(m_a);
        workspace().requestReDraft();
        QVERIFY(workspace().takePendingReDraftRequest(*m_a, only->id()));
        QVERIFY(!workspace().takePendingReDraftRequest(*m_a, only->id()));
    }

    // With no active piece there is nobody to address, so both requests are dropped at once
    // instead of waiting for the next piece, and the phase doesn't move.
    void withoutAPieceNothingIsLeft()
    {
        workspace().requestCompositionOpening(CompositionOpening{CompositionOpening::EmptyPage{}});
        workspace().requestReDraft();
        QVERIFY(!workspace().pendingCompositionOpening());
        QVERIFY(!workspace().pendingReDraftRequest());
        QCOMPARE(m_fixture->coordinator().current(), Phase::discovery);

        workspace().setLocation(WorkspaceLocation::library);
        workspace().openCritique();
        QCOMPARE(workspace().location(), WorkspaceLocation::library);
    }

    // Unlike the other requests, this one stays in place when the wrong piece asks: B's attempt
    // leaves A's id pending, and A can still take it once.
    void aBriefSheetRequestWaitsForItsPiece()
    {
        workspace().setPendingBriefSheetProjectID(m_a->id());
        QVERIFY(!workspace().takePendingBriefSheetRequest(*m_b));
        QCOMPARE(workspace().pendingBriefSheetProjectID(), m_a->id());
        QVERIFY(workspace().takePendingBriefSheetRequest(*m_a));
        QVERIFY(!workspace().takePendingBriefSheetRequest(*m_a));
    }

    void aRevisionArrivalIsTakenOnce()
    {
        const RevisionArrival arrival{m_a->id(), std::nullopt, 3, true};
        workspace().setPendingRevisionArrival(arrival);
        QCOMPARE(workspace().takePendingRevisionArrival(*m_a), arrival);
        QVERIFY(!workspace().takePendingRevisionArrival(*m_a));
        // Left a second time to show the mismatch: B gets nothing, and the arrival is gone for A
        // as well.
        workspace().setPendingRevisionArrival(arrival);
        QVERIFY(!workspace().takePendingRevisionArrival(*m_b));
        QVERIFY(!workspace().pendingRevisionArrival());
    }

    void twoSendsToCritiqueLeaveOneHold()
    {
        workspace().beginCritiqueHandoff();
        workspace().beginCritiqueHandoff();
        BackgroundLLMGate &gate = workspace().backgroundLLM();
        // The second send must not add a hold of its own: only one is released below, and a
        // leftover would keep the gate shut.
        QCOMPARE(gate.holds().size(), 1);
        QCOMPARE(gate.holds().values().first().reason, QStringLiteral("critique handoff"));

        // The critique screen releases it once it is set up.
        gate.release(workspace().critiqueHandoffHold());
        workspace().setCritiqueHandoffHold(std::nullopt);
        QVERIFY(gate.isClear());
    }

    void openingTheCritiqueRemembersTheRoom()
    {
        workspace().setActiveProject(m_a);
        m_fixture->clock().set(WorkspaceFixture::at(5));
        int runs = 0;
        // The flush must have run by the time openCritique() returns, as the counter is read
        // straight after it.
        workspace().setPendingEditFlush(WorkspaceStore::PendingEditFlush{&runs, [&runs] { ++runs; }});
        workspace().openCritique();
        QCOMPARE(workspace().location(), WorkspaceLocation::critique);
        QCOMPARE(runs, 1);
        // Reading the piece back from the store shows that the room and the time were saved, not
        // only set in memory.
        const Project *a = m_fixture->reopened(m_a);
        QCOMPARE(a->lastVisitedRoomRaw(), QStringLiteral("critique"));
        QCOMPARE(a->updatedAt(), WorkspaceFixture::at(5));
    }

    // Work waiting for the gate writes into the piece it started from, by
    // id, or nowhere when that piece is gone by then.
    void workAfterTheGateFindsItsOwnPiece_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("written");
        QTest::newRow("the writer switched pieces") << "switch" << true;
        QTest::newRow("the piece was deleted") << "delete piece" << false;
        QTest::newRow("the prompt was deleted") << "delete prompt" << false;
    }

    void workAfterTheGateFindsItsOwnPiece()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, written);
        Prompt *prompt = m_fixture->prompt(m_a, QStringLiteral("Prompt"));
        workspace().setActiveProject(m_a);
        // The hand-off hold closes the gate, so the work queued next has to wait.
        workspace().beginCritiqueHandoff();
        int runs = 0;
        workspace().continueWhenClear(PieceScope::of(*m_a, prompt), [&runs](Project &project, Prompt *) {
            ++runs;
            project.objective.set(QStringLiteral("Heard."));
        });
        // Taken before the removal below, since m_a can't be used once its piece is deleted.
        const QUuid aID = m_a->id();

        if (meanwhile == u"switch")
            workspace().setActiveProject(m_b);
        else if (meanwhile == u"delete piece")
            m_fixture->context().remove(m_a);
        else
            m_fixture->context().remove(prompt);
        // Gives the work every chance to run too early; with the hold in place the count must stay
        // 0.
        drainEvents();
        QCOMPARE(runs, 0);

        m_fixture->waits().advance(600s); // the hand-off hold expires
        drainEvents();
        QCOMPARE(runs, written ? 1 : 0);
        // In the switch row B is active when the work runs, yet "Heard." must land in A and B's
        // objective stay empty.
        QVERIFY(!m_b->objective());
        if (written)
            QCOMPARE(m_fixture->context().object<Project>(aID)->objective(), QStringLiteral("Heard."));
    }

    // Queued work belongs to the workspace that accepted it. Once that one is gone, the expired
    // hold must not run it in the new one, even though the piece is still stored.
    void workAfterTheGateNeedsTheWorkspace()
    {
        int runs = 0;
        workspace().beginCritiqueHandoff();
        workspace().continueWhenClear(PieceScope::of(*m_a, nullptr), [&runs](Project &, Prompt *) { ++runs; });
        m_fixture->reopen(); // the workspace goes, and a new one comes
        m_fixture->waits().advance(600s);
        drainEvents();
        QCOMPARE(runs, 0);
    }
};

// Runs without a GUI but with a core application, whose event queue the drained events need.
QTEST_GUILESS_MAIN(TestHandoffs)
#include "tst_handoffs.moc"
