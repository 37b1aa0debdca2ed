/*
 * Drives WorkspaceStore through its setters and checks what follows: how navigation commits an
 * open edit, which piece and prompt become active, how a phase is stamped on stored objects, how
 * toasts expire, and how failed saves are shown, retried and warned of. Results are read from
 * properties, signal counts, or a piece fetched again with the fixture's reopened(). Toast and
 * retry delays pass only when a test advances the fixture's waits(), and timestamps come from its
 * clock(). Saves are made to fail by a second connection that holds the database's write lock
 * until it rolls back.
 */
#include "ThreadPoolHold.h"
#include "WorkspaceFixture.h"
#include "workspace/WorkspaceSaveFailures.h"

#include <QRegularExpression>
#include <QSignalSpy>

using namespace scrivet;
using namespace scrivet::test;
using namespace std::chrono_literals;

// Qt Test calls each private slot as a test, once per row where a matching _data slot exists. The
// fixture is the only member, so tests share no state as long as it is rebuilt between them.
class TestWorkspaceStore : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkspaceFixture> m_fixture;

    // Looked up through m_fixture on every call, so it is valid only between init() and cleanup().
    WorkspaceStore &workspace() { return m_fixture->workspace(); }

    // A flush registration that counts its runs.
    void registerFlush(int &runs, std::function<void()> also = {})
    {
        // The counter's address doubles as the owner, which gives each registration its own
        // identity without another object. The counter is captured by reference and must still
        // exist whenever the flush runs, while the extra action is copied.
        workspace().setPendingEditFlush(WorkspaceStore::PendingEditFlush{&runs, [&runs, also] {
                                                                             // Counted before the extra action, so if that action
                                                                             // led back into the same flush, the second run would
                                                                             // show up in the count.
                                                                             ++runs;
                                                                             // Calling an empty std::function throws, and the
                                                                             // default argument is empty.
                                                                             if (also)
                                                                                 also();
                                                                         }});
    }

    // A piece with content, so it can be resumed.
    Project *pieceWithContent(const QString &title, int day)
    {
        // project() alone gives an empty piece, which resuming passes over; the paragraph is what
        // makes this one eligible.
        Project *piece = m_fixture->project(title, day);
        m_fixture->paragraph(piece);
        return piece;
    }

private Q_SLOTS:
    // Runs before every test and every data row, so a registered flush or an active piece never
    // carries over.
    void init() { m_fixture = std::make_unique<WorkspaceFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // Each assignment that commits the editor's text, also of the value it
    // already holds, runs the registered flush exactly once.
    void theFlushRunsOnceForEveryAssignment_data()
    {
        // The text in this column selects the branch taken in the test; a value that matches no
        // branch falls through to the phase assignment.
        QTest::addColumn<QString>("assignment");
        QTest::newRow("the location shown") << "same location";
        QTest::newRow("another location") << "location";
        QTest::newRow("the active piece again") << "same piece";
        QTest::newRow("another piece") << "piece";
        QTest::newRow("no piece") << "no piece";
        QTest::newRow("the active prompt again") << "same prompt";
        QTest::newRow("another prompt") << "prompt";
        QTest::newRow("the phase") << "phase";
    }

    void theFlushRunsOnceForEveryAssignment()
    {
        QFETCH(QString, assignment);
        Project *first = m_fixture->project(QStringLiteral("First"));
        Prompt *one = m_fixture->prompt(first, QStringLiteral("One"), 0);
        Prompt *two = m_fixture->prompt(first, QStringLiteral("Two"), 1);
        Project *second = m_fixture->project(QStringLiteral("Second"));
        // Done before the flush is registered, so it isn't counted. It also makes the prompt of
        // lowest order, One, active, which is what lets the "same prompt" row assign a value
        // already held.
        workspace().setActiveProject(first);

        int runs = 0;
        registerFlush(runs);
        // The store is already at the workshop here, so the "same location" row must flush without
        // announcing a change.
        QSignalSpy location(&workspace(), &WorkspaceStore::locationChanged);
        if (assignment == u"same location")
            workspace().setLocation(WorkspaceLocation::workshop);
        else if (assignment == u"location")
            workspace().setLocation(WorkspaceLocation::library);
        else if (assignment == u"same piece")
            workspace().setActiveProject(first);
        else if (assignment == u"piece")
            workspace().setActiveProject(second);
        else if (assignment == u"no piece")
            workspace().setActiveProject(nullptr);
        else if (assignment == u"same prompt")
            workspace().setActivePrompt(one);
        else if (assignment == u"prompt")
            workspace().setActivePrompt(two);
        else
            workspace().setActivePhase(Phase::composition);
        QCOMPARE(runs, 1);
        // Running the flush also empties the slot, so an editor has to register again for its next
        // edit.
        QVERIFY(!workspace().pendingEditFlush());
        QCOMPARE(location.size(), assignment == u"location" ? 1 : 0);
    }

    // A flush that itself navigates, in any order, finds the slot empty.
    void aFlushThatNavigatesRunsOnce_data()
    {
        // Both columns index the array of assignments in the test: 0 sets the location, 1 the
        // piece, 2 the prompt.
        QTest::addColumn<int>("inner");
        QTest::addColumn<int>("outer");
        QTest::newRow("location inside a piece change") << 0 << 1;
        QTest::newRow("piece inside a location change") << 1 << 0;
        QTest::newRow("prompt inside a piece change") << 2 << 1;
        QTest::newRow("piece inside a prompt change") << 1 << 2;
        QTest::newRow("location inside a prompt change") << 0 << 2;
    }

    void aFlushThatNavigatesRunsOnce()
    {
        QFETCH(int, inner);
        QFETCH(int, outer);
        Project *piece = m_fixture->project(QStringLiteral("Piece"));
        Prompt *prompt = m_fixture->prompt(piece, QStringLiteral("Prompt"));
        // In the first row, inner 0 and outer 1, setActiveProject runs the flush, which calls
        // setLocation, which looks for a flush in turn. The slot must be emptied before the
        // callback is called, or the nested setter would run it again and the count would pass 1.
        const std::function<void()> assignments[] = {
            [&] { workspace().setLocation(WorkspaceLocation::library); },
            [&] { workspace().setActiveProject(piece); },
            [&] { workspace().setActivePrompt(prompt); },
        };
        int runs = 0;
        registerFlush(runs, assignments[inner]);
        assignments[outer]();
        QCOMPARE(runs, 1);
    }

    void aRegistrantClearsOnlyItsOwnRegistration()
    {
        int mine = 0;
        int theirs = 0;
        registerFlush(mine);
        // There is one slot, so the later registration wins and the earlier callback is dropped
        // uncalled.
        registerFlush(theirs); // replaces mine without running it
        // The registrant's rule: clear only when the owner is itself.
        const auto clearOwn = [this](const void *self) {
            // The slot is an optional, so it is tested before its owner is read.
            if (workspace().pendingEditFlush() && workspace().pendingEditFlush()->owner == self)
                workspace().setPendingEditFlush(std::nullopt);
        };
        // The slot now belongs to theirs, so this must leave it alone. Clearing without the owner
        // check would lose the other registrant's edit.
        clearOwn(&mine);
        QVERIFY(workspace().pendingEditFlush());
        workspace().flushPendingEdit();
        QCOMPARE(mine, 0);
        QCOMPARE(theirs, 1);
        workspace().flushPendingEdit(); // an empty slot does nothing
        QCOMPARE(theirs, 1);
    }

    void choosingThePieceAgainSelectsItsFirstPrompt()
    {
        Project *piece = m_fixture->project(QStringLiteral("Piece"));
        // Created first but with the higher order, 2 against 1, so the test tells sorting by order
        // apart from sorting by creation.
        Prompt *later = m_fixture->prompt(piece, QStringLiteral("Later"), 2);
        Prompt *first = m_fixture->prompt(piece, QStringLiteral("First"), 1);
        workspace().setActiveProject(piece);
        QCOMPARE(workspace().activePrompt(), first);
        workspace().setActivePrompt(later);
        QSignalSpy project(&workspace(), &WorkspaceStore::activeProjectChanged);
        workspace().setActiveProject(piece);
        QCOMPARE(workspace().activePrompt(), first);
        // The prompt went back to First although the piece stayed the same, so a listener to
        // activeProjectChanged alone would miss the move.
        QCOMPARE(project.size(), 0);
    }

    void promptsOfEqualOrderKeepTheirStoredOrder()
    {
        Project *piece = m_fixture->project(QStringLiteral("Piece"));
        Prompt *a = m_fixture->prompt(piece, QStringLiteral("A"), 0);
        m_fixture->prompt(piece, QStringLiteral("B"), 0);
        // Only the id is carried across reopened(); the piece it returns replaces the old pointer,
        // and the prompt is compared by id.
        const QUuid aID = a->id();
        piece = m_fixture->reopened(piece);
        workspace().setActiveProject(piece);
        QCOMPARE(workspace().activePrompt()->id(), aID);
    }

    void returningWithNothingToResumeShowsTheWorkshop()
    {
        // Each of the four pieces is ruled out for a different reason: trashed, archived, no
        // content, and a single draft that is itself trashed. If one of these checks were dropped,
        // its piece would be resumed and the test would fail.
        Project *trashed = pieceWithContent(QStringLiteral("Trashed"), 3);
        trashed->deletedAt.set(WorkspaceFixture::at(3));
        Project *archived = pieceWithContent(QStringLiteral("Archived"), 4);
        archived->archivedAt.set(WorkspaceFixture::at(4));
        m_fixture->project(QStringLiteral("Empty"), 5);
        Project *onlyTrashedDraft = m_fixture->project(QStringLiteral("Trashed draft"), 6);
        m_fixture->draft(onlyTrashedDraft, std::nullopt, 1, 1)->deletedAt.set(WorkspaceFixture::at(6));
        workspace().setLocation(WorkspaceLocation::library);

        workspace().returnToWorkshop();
        QVERIFY(!workspace().activeProject());
        QCOMPARE(workspace().location(), WorkspaceLocation::workshop);
        // The location still changes to the workshop, but with no piece resumed the coordinator
        // must record no phase transition.
        QCOMPARE(m_fixture->coordinator().transitions().size(), 0);
    }

    void returningResumesTheLatestPieceWithContent()
    {
        pieceWithContent(QStringLiteral("Older"), 2);
        Project *newer = m_fixture->project(QStringLiteral("Newer"), 3, Phase::composition);
        // This piece has a draft and no paragraph, so a draft alone counts as content.
        m_fixture->draft(newer, std::nullopt, 1, 1);
        // Set after the draft is added, so that being the latest rests on this date and not on
        // whatever draft() leaves there.
        newer->updatedAt.set(WorkspaceFixture::at(3));
        workspace().returnToWorkshop();
        QCOMPARE(workspace().activeProject(), newer);
        // Resuming also brings the coordinator to the piece's own phase.
        QCOMPARE(m_fixture->coordinator().current(), Phase::composition);
    }

    void aSinglePromptTakesThePiecesPhase_data()
    {
        QTest::addColumn<int>("prompts");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one prompt follows") << 1 << QStringList{QStringLiteral("composition")};
        // With two prompts the piece's phase can't be matched to one of them, so both keep their
        // own.
        QTest::newRow("two prompts are left")
            << 2 << QStringList{QStringLiteral("discovery"), QStringLiteral("assembly")};
    }

    void aSinglePromptTakesThePiecesPhase()
    {
        QFETCH(int, prompts);
        QFETCH(QStringList, expected);
        // Resuming skips empty pieces, so without content the prompts would never be touched and
        // the one-prompt row would fail.
        Project *piece = pieceWithContent(QStringLiteral("Piece"), 2);
        piece->setCurrentPhase(Phase::composition);
        m_fixture->prompt(piece, QStringLiteral("One"), 0, Phase::discovery);
        if (prompts == 2)
            m_fixture->prompt(piece, QStringLiteral("Two"), 1, Phase::assembly);
        workspace().resumeMostRecentProject();
        piece = m_fixture->reopened(piece);
        QStringList phases;
        // orderedPrompts() gives order 0 and then 1, so the expected list must name the phases in
        // that order.
        for (Prompt *prompt : piece->orderedPrompts())
            phases.append(prompt->currentPhaseRaw());
        QCOMPARE(phases, expected);
    }

    void settingThePhaseStampsThePieceAndItsDraft_data()
    {
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<QString>("room");
        QTest::newRow("discovery") << Phase::discovery << "concept";
        // Assembly and composition share a room, so the room can't be turned back into a phase.
        QTest::newRow("assembly") << Phase::assembly << "composition";
        QTest::newRow("composition") << Phase::composition << "composition";
    }

    void settingThePhaseStampsThePieceAndItsDraft()
    {
        QFETCH(Phase, phase);
        QFETCH(QString, room);
        Project *piece = m_fixture->project(QStringLiteral("Piece"), 1, Phase::composition);
        Prompt *prompt = m_fixture->prompt(piece, QStringLiteral("Prompt"), 0, Phase::composition);
        const QUuid draftID = m_fixture->draft(piece, prompt->id(), 1, 5)->id();
        workspace().setActiveProject(piece);
        // Moved only after the piece is active, so the day 9 stamp checked below comes from the
        // phase change and not from opening the piece. In the composition row the phase stays the
        // same, yet the date must still move.
        m_fixture->clock().set(WorkspaceFixture::at(9));

        workspace().setActivePhase(phase);
        piece = m_fixture->reopened(piece);
        QCOMPARE(piece->currentPhaseRaw(), rawValue(phase));
        QCOMPARE(piece->orderedPrompts().first()->currentPhaseRaw(), rawValue(phase));
        QCOMPARE(piece->lastVisitedRoomRaw(), room);
        QCOMPARE(piece->updatedAt(), WorkspaceFixture::at(9));
        // The draft is looked up again by id after reopening. Its visited phases are stored as raw
        // text and must be decoded before the phase can be found in them.
        QVERIFY(Draft::decodeVisitedPhases(m_fixture->context().object<Draft>(draftID)->visitedPhasesRaw())
                    .contains(phase));
    }

    // A move to another room while a long turn is being written aside
    // does not wait for that write: the move's change is written after it.
    void aMoveBetweenRoomsDoesNotWaitForAWriteUnderWay()
    {
        Project *piece = m_fixture->project(QStringLiteral("Piece"), 1, Phase::composition);
        workspace().setActiveProject(piece);
        // Clears the changes made by the setup, so the title is the only one pending when the
        // write aside begins. The spy is created afterwards and so doesn't count this save.
        QVERIFY(m_fixture->context().save());
        piece->title.set(QStringLiteral("A reply landed"));
        QSignalSpy saved(&m_fixture->context(), &store::Context::didSave);
        {
            // Keeps the write pool from working until the block ends, so the write started by
            // saveAside() is certain to be still under way during the phase change.
            ThreadPoolHold hold(writePool());
            m_fixture->context().saveAside();
            workspace().setActivePhase(Phase::assembly);
            QVERIFY(m_fixture->context().isWriting());
            // The phase change was not part of the write already started, so it stays pending
            // instead of blocking or being lost.
            QVERIFY(m_fixture->context().hasChanges());
        }
        // Two saves are expected, the title and then the phase. They finish only as the event loop
        // runs, so this polls instead of comparing at once.
        QTRY_COMPARE(saved.size(), 2);
        QVERIFY(!m_fixture->context().hasChanges());
        piece = m_fixture->reopened(piece);
        QCOMPARE(piece->title(), QStringLiteral("A reply landed"));
        QCOMPARE(piece->currentPhaseRaw(), rawValue(Phase::assembly));
    }

    void settingThePhaseWithoutAPieceDoesNothing()
    {
        int runs = 0;
        registerFlush(runs);
        workspace().setActivePhase(Phase::composition);
        // Without an active piece the call returns before the flush, unlike the other navigation
        // setters, and the edit stays registered.
        QCOMPARE(runs, 0);
        QCOMPARE(m_fixture->coordinator().current(), Phase::discovery);
        QVERIFY(!m_fixture->context().hasChanges());
    }

    // Walks the fallback from the bottom up: the coordinator's phase with no piece, the piece's
    // phase with no prompt, and the prompt's phase once one is active.
    void theCurrentPhasePrefersThePrompt()
    {
        QCOMPARE(workspace().currentPhase(), Phase::discovery);
        m_fixture->coordinator().transition(Phase::assembly, WorkspaceFixture::at(1));
        QCOMPARE(workspace().currentPhase(), Phase::assembly);
        Project *piece = m_fixture->project(QStringLiteral("Piece"), 1, Phase::composition);
        workspace().setActiveProject(piece);
        QCOMPARE(workspace().currentPhase(), Phase::composition);
        m_fixture->prompt(piece, QStringLiteral("Prompt"), 0, Phase::discovery);
        // The new prompt becomes active only because the piece is chosen again, which selects its
        // first prompt.
        workspace().setActiveProject(piece);
        QCOMPARE(workspace().currentPhase(), Phase::discovery);
    }

    void renamingTrimsAndIgnoresBlankTitles()
    {
        Project *piece = m_fixture->project(QStringLiteral("Old"));
        // Nothing is left after trimming, so the old title stays; a piece never ends up with a
        // blank name this way.
        workspace().renameProject(*piece, QStringLiteral(" \n  "));
        QCOMPARE(piece->title(), QStringLiteral("Old"));
        m_fixture->clock().set(WorkspaceFixture::at(4));
        workspace().renameProject(*piece, QStringLiteral("  The River \n"));
        piece = m_fixture->reopened(piece);
        QCOMPARE(piece->title(), QStringLiteral("The River"));
        QCOMPARE(piece->updatedAt(), WorkspaceFixture::at(4));
    }

    // A second toast keeps its own full two seconds.
    void aSecondToastKeepsItsOwnTime()
    {
        workspace().showExportToast(QStringLiteral("Copied the conversation."));
        m_fixture->waits().advance(1500ms);
        workspace().showExportToast(QStringLiteral("Saved the conversation."));
        // Created after the second toast is shown, so the only change it should see is that toast
        // being hidden.
        QSignalSpy visible(&workspace(), &WorkspaceStore::exportToastVisibleChanged);
        // This reaches 2.0 s, when the first toast's wait would end; it must not hide the second,
        // which was shown at 1.5 s and lasts until 3.5 s.
        m_fixture->waits().advance(500ms);
        QVERIFY(workspace().exportToastVisible());
        QCOMPARE(workspace().exportToastMessage(), QStringLiteral("Saved the conversation."));
        m_fixture->waits().advance(1500ms);
        QVERIFY(!workspace().exportToastVisible());
        QCOMPARE(visible.size(), 1);

        workspace().showDraftVersionToast(QStringLiteral("Saved as version 2."));
        QVERIFY(workspace().draftVersionToastVisible());
        m_fixture->waits().advance(2s);
        QVERIFY(!workspace().draftVersionToastVisible());
    }

    // A failed save is logged with its category, its changes stay pending and
    // are written by the next save; quitting while it is still unsaved warns once.
    void aFailedSaveIsKeptAndWarnedOfAtQuit()
    {
        Project *piece = m_fixture->project(QStringLiteral("Old"));
        QVERIFY(m_fixture->context().save());
        PlainConnection other(m_fixture->path());
        // Takes SQLite's write lock straight away, without writing anything, so every save by the
        // fixture's context fails until the rollback.
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        // Must come before the call that logs. It also asserts the warning, since Qt Test fails a
        // test whose expected message never arrives.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^\\[Workspace\\] A save failed \\(rename\\)")));
        workspace().renameProject(*piece, QStringLiteral("New"));
        QVERIFY(m_fixture->context().hasChanges());
        QVERIFY(m_fixture->context().lastSaveError());

        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^\\[Workspace\\] A save failed \\(quit\\)")));
        workspace().applicationWillTerminate(); // retried, and still locked
        QVERIFY(workspace().takeQuitWarning());
        // Taking the warning clears it, so a second request during the same quit shows nothing.
        QVERIFY(!workspace().takeQuitWarning());

        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        // With the lock gone, the rename kept from the failed save is written now, and no new
        // warning is left behind.
        workspace().applicationWillTerminate();
        QVERIFY(!m_fixture->context().hasChanges());
        QCOMPARE(m_fixture->reopened(piece)->title(), QStringLiteral("New"));
        QVERIFY(!m_fixture->workspace().takeQuitWarning());
    }

    // A failed save shows while the writer works, whichever screen saved, and
    // goes once a later save writes the changes.
    void aFailedSaveShowsUntilASaveSucceeds()
    {
        Project *piece = m_fixture->project(QStringLiteral("Old"));
        QVERIFY(m_fixture->context().save());
        QVERIFY(!workspace().saveFailing());
        QVERIFY(workspace().saveFailureText().isEmpty());
        QSignalSpy failing(&workspace(), &WorkspaceStore::saveFailingChanged);
        PlainConnection other(m_fixture->path());
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Workspace\\] A save failed")));
        workspace().renameProject(*piece, QStringLiteral("New"));
        QVERIFY(workspace().saveFailing());
        QCOMPARE(failing.size(), 1);
        const QString sentence = workspace().saveFailureText();
        QVERIFY(sentence.startsWith(QStringLiteral("Your latest changes could not be saved")));
        // A count of one full stop checks that the text is a single sentence.
        QCOMPARE(sentence.count(QLatin1Char('.')), 1);

        // Another screen's own save that fails again changes nothing shown.
        piece->title.set(QStringLiteral("Newer"));
        // Saves through the context and not through the store, whose failure state follows the
        // context's saves whoever asks for them. It is already failing, so no second signal is
        // sent.
        QVERIFY(!m_fixture->context().save());
        QCOMPARE(failing.size(), 1);

        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        QVERIFY(m_fixture->context().save());
        QVERIFY(!workspace().saveFailing());
        QVERIFY(workspace().saveFailureText().isEmpty());
        // One signal when saving began to fail and one when it recovered; the repeated failure in
        // between adds none.
        QCOMPARE(failing.size(), 2);
    }

    // A save that fails while another program holds the store is tried
    // again by itself, after a wait that grows while the lock stays.
    void aFailedSaveIsTriedAgainLater()
    {
        Project *piece = m_fixture->project(QStringLiteral("Old"));
        QVERIFY(m_fixture->context().save());
        PlainConnection other(m_fixture->path());
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^\\[Workspace\\] A save failed \\(rename\\)")));
        workspace().renameProject(*piece, QStringLiteral("New"));
        QVERIFY(workspace().saveFailing());

        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^\\[Workspace\\] A save failed \\(retry\\)")));
        // The first retry comes due here while the lock is still held, so it fails under its own
        // category, "retry", and a longer wait is started.
        m_fixture->waits().advance(WorkspaceSaveFailures::firstRetryDelay);
        QVERIFY(workspace().saveFailing());

        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        // The lock is free, but nothing is saved until the next retry is due. Counted in first
        // delays, the second wait is still running after one and has ended after two, so it is
        // longer than one and at most two.
        m_fixture->waits().advance(WorkspaceSaveFailures::firstRetryDelay);
        QVERIFY(workspace().saveFailing()); // the second wait is longer
        m_fixture->waits().advance(WorkspaceSaveFailures::firstRetryDelay);
        QVERIFY(!workspace().saveFailing());
        QVERIFY(!m_fixture->context().hasChanges());
        QCOMPARE(m_fixture->reopened(piece)->title(), QStringLiteral("New"));
        // A successful save must leave no retry waiting.
        QCOMPARE(m_fixture->waits().pendingCount(), 0);
    }

    void goingInactiveCommitsTheEditor()
    {
        int runs = 0;
        registerFlush(runs);
        workspace().applicationWillResignActive();
        QCOMPARE(runs, 1);
        // Registered again because the first flush emptied the slot; quitting must commit the
        // editor as well.
        registerFlush(runs);
        workspace().applicationWillTerminate();
        QCOMPARE(runs, 2);
    }

    void serviceSlotsAndOtherFieldsTellOnlyOfChanges()
    {
        QSignalSpy location(&workspace(), &WorkspaceStore::versionsReturnLocationChanged);
        workspace().setVersionsReturnLocation(WorkspaceLocation::workshop);
        // The only one of the three assignments that changes the value: it starts as the workshop,
        // and the last call repeats the library.
        workspace().setVersionsReturnLocation(WorkspaceLocation::library);
        workspace().setVersionsReturnLocation(WorkspaceLocation::library);
        QCOMPARE(location.size(), 1);

        QSignalSpy notice(&workspace(), &WorkspaceStore::pendingRestoreNoticeChanged);
        const RestoreNotice restored{2, 5, QUuid::createUuid(), std::nullopt};
        workspace().setPendingRestoreNotice(restored);
        // An equal notice is no change, so only setting it and clearing it are announced, which
        // makes two signals.
        workspace().setPendingRestoreNotice(restored);
        workspace().setPendingRestoreNotice(std::nullopt);
        QCOMPARE(notice.size(), 2);

        QSignalSpy reader(&workspace(), &WorkspaceStore::voicePieceReaderChanged);
        // The reader starts out null, so assigning null is no change.
        workspace().setVoicePieceReader(nullptr);
        QCOMPARE(reader.size(), 0);
    }
};

// Runs under a QCoreApplication, which supplies the event loop that polling needs without a
// display. The moc output is included below because the Q_OBJECT class is defined in a source file
// and not in a header.
QTEST_GUILESS_MAIN(TestWorkspaceStore)
#include "tst_workspace_store.moc"
