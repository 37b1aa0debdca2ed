/*
 * Checks the decisions behind the shell's screens on their models and functions alone, without
 * building a widget. The tests fill a fixture workspace with pieces, prompts, drafts and mentor
 * memory, act on a model, and then read both the model and the store, since most actions show in
 * the store's active piece, prompt, phase or location. They go from the empty desk through the
 * prompt sidebar, adding a prompt, the mentor status and the choice of screen to the feedback
 * nudge. Table-driven tests take their rows from the matching function ending in _data.
 */
#include "ShellFixture.h"
#include "model/project/FormClassifier.h"
#include "shell/core/AddPromptFlow.h"
#include "shell/core/ContentScreen.h"
#include "shell/core/EmptyDeskModel.h"
#include "shell/core/GenericFeedbackNudgeModel.h"
#include "shell/core/MentorStatusText.h"
#include "shell/core/NothingUnderwayMessage.h"
#include "shell/core/PromptSidebarModel.h"
#include "workspace/MentorPresenceController.h"

#include <QSignalSpy>

using namespace scrivet;
using namespace scrivet::test;

// Every test gets a new fixture from init(). The models are locals that work on the fixture's
// store, so they are gone before cleanup() destroys it; a model kept as a member would have to be
// reset there first.
class TestShellDecisions : public QObject {
    Q_OBJECT

    std::unique_ptr<ShellFixture> m_fixture;
    // Valid between init() and cleanup() only, as the fixture is null outside them.
    ShellFixture &f() { return *m_fixture; }
    WorkspaceStore &workspace() { return m_fixture->workspace(); }

    // Joins each row's number line and title, as in "PROMPT 1: Zero", so that one list comparison
    // checks order, numbering and title together.
    QStringList sidebarTitles(PromptSidebarModel &model)
    {
        QStringList titles;
        for (const auto &row : model.rows())
            titles.append(row.numberLine + QStringLiteral(": ") + row.title);
        return titles;
    }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<ShellFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // The desk.

    void aTypedLineStartsOnePieceTrimmedAndEmptiesTheField()
    {
        EmptyDeskModel desk(workspace());
        workspace().setLocation(WorkspaceLocation::newDraft);
        desk.setTypedInput(QStringLiteral("  a letter to my sister \n"));
        QVERIFY(desk.submitTypedInput());
        QVERIFY(workspace().activeProject());
        // The spaces in front and the space and line break behind are gone from the seed, while
        // the words between keep their spacing. The piece opens in the workshop, in discovery.
        QCOMPARE(workspace().activeProject()->seedText(), QStringLiteral("a letter to my sister"));
        QCOMPARE(workspace().activeProject()->currentPhase(), Phase::discovery);
        QCOMPARE(workspace().location(), WorkspaceLocation::workshop);
        QCOMPARE(desk.typedInput(), QString());
    }

    void aBlankLineStartsNothingAndStaysAsTyped()
    {
        EmptyDeskModel desk(workspace());
        workspace().setLocation(WorkspaceLocation::newDraft);
        desk.setTypedInput(QStringLiteral("   \n "));
        QVERIFY(!desk.submitTypedInput());
        // The refused text is compared with its white space intact: trimming decides whether there
        // is anything to submit, but is not written back to the field.
        QCOMPARE(desk.typedInput(), QStringLiteral("   \n "));
        QVERIFY(!workspace().activeProject());
        QCOMPARE(workspace().location(), WorkspaceLocation::newDraft);
    }

    void everyChipStartsADiscoveryPieceOfItsForm_data()
    {
        QTest::addColumn<int>("chip");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("form");
        // The order has to match EmptyDeskModel::chips(), because the index alone ties a form to
        // its chip. The label is read from the model, so a chip moved there without a change here
        // shows up as a wrong form.
        const char *forms[] = {"essay", "speech", "letter", "note", "poem", "other"};
        for (int i = 0; i < 6; ++i)
            QTest::newRow(forms[i]) << i << EmptyDeskModel::chips()[i].label << QString::fromLatin1(forms[i]);
    }

    // "something else" used to do nothing: it starts a piece of form other.
    void everyChipStartsADiscoveryPieceOfItsForm()
    {
        QFETCH(int, chip);
        QFETCH(QString, label);
        QFETCH(QString, form);
        const EmptyDeskModel::Chip &pressed = EmptyDeskModel::chips()[chip];
        QCOMPARE(pressed.accessibleName, QStringLiteral("Form: ") + label);
        EmptyDeskModel desk(workspace());
        workspace().setLocation(WorkspaceLocation::newDraft);
        desk.startFromForm(pressed.form);
        Project *piece = workspace().activeProject();
        QVERIFY(piece);
        // The classifier is dereferenced without a check, so this relies on startFromForm() having
        // set one. What is compared is the stored raw value, not the label: "something else" is
        // stored as "other".
        QCOMPARE(rawValue(*piece->formClassifier()), form);
        // A chip gives the piece a form but no words, unlike a typed line, which becomes the seed.
        QCOMPARE(piece->seedText(), QString());
        QCOMPARE(piece->currentPhase(), Phase::discovery);
        QCOMPARE(workspace().location(), WorkspaceLocation::workshop);
        if (form == QStringLiteral("other")) {
            QCOMPARE(label, QStringLiteral("something else"));
            QCOMPARE(piece->title(), QStringLiteral("Untitled"));
        }
    }

    // The prompt sidebar.

    void promptsAreListedByOrderAndNumberedFromOne()
    {
        Project *piece = f().project(QStringLiteral("Applications"));
        f().prompt(piece, QStringLiteral("Zero"), 0);
        f().prompt(piece, QStringLiteral("Five"), 5);
        f().prompt(piece, QStringLiteral("Two"), 2);
        f().prompt(piece, QStringLiteral("Also two"), 2);
        f().prompt(piece, QStringLiteral(" \n  "), 9);
        PromptSidebarModel model(workspace(), *piece);
        QCOMPARE(sidebarTitles(model),
                 (QStringList{QStringLiteral("PROMPT 1: Zero"), QStringLiteral("PROMPT 2: Two"),
                              QStringLiteral("PROMPT 3: Also two"), QStringLiteral("PROMPT 4: Five"),
                              QStringLiteral("PROMPT 5: Untitled prompt")}));
    }

    void onlyTheActivePromptsRowIsActive()
    {
        Project *piece = f().project(QStringLiteral("Applications"));
        f().prompt(piece, QStringLiteral("One"), 0);
        Prompt *second = f().prompt(piece, QStringLiteral("Two"), 1);
        PromptSidebarModel model(workspace(), *piece);
        // The piece is not the active one yet, so no row may be marked, although the model already
        // lists its prompts.
        for (const auto &row : model.rows())
            QVERIFY(!row.isActive);
        workspace().setActiveProject(piece);
        workspace().setActivePrompt(second);
        // The rows are asked for again after the store has moved. The same model has to answer
        // with the new active prompt, without being rebuilt.
        const auto rows = model.rows();
        QVERIFY(!rows[0].isActive);
        QVERIFY(rows[1].isActive);
    }

    void theStatusPillFollowsTheFirstRuleThatHolds()
    {
        Project *piece = f().project(QStringLiteral("Applications"));
        Prompt *finished = f().prompt(piece, QStringLiteral("Finished"), 0);
        Prompt *exploring = f().prompt(piece, QStringLiteral("Exploring"), 1);
        Prompt *fresh = f().prompt(piece, QStringLiteral("Fresh"), 2);
        // The finished prompt has an interview turn as well as a final draft, so two rules could
        // apply and final has to win. The fresh prompt has neither, and falls through to not
        // started.
        f().interviewTurn(piece, finished);
        f().finalDraft(piece, *finished);
        f().interviewTurn(piece, exploring);
        // A draft in the trash must not count. With its deletion time set, the prompt is judged by
        // its interview turn alone and stays in discovery.
        Draft *trashed = f().draft(piece, exploring->id(), 1, 3);
        trashed->deletedAt.set(ShellFixture::at(2));
        PromptSidebarModel model(workspace(), *piece);
        const auto rows = model.rows();
        QCOMPARE(rows[0].status, PromptStatus::final);
        QCOMPARE(rows[1].status, PromptStatus::inDiscovery);
        QCOMPARE(rows[2].status, PromptStatus::notStarted);
        QCOMPARE(PromptSidebarModel::statusLabel(rows[1].status), QStringLiteral("In Discovery"));
        Q_UNUSED(fresh)
    }

    // The status used to be worked out for every row at every repaint.
    void statusesAreKeptUntilTheirRecordsChange()
    {
        Project *piece = f().project(QStringLiteral("Applications"));
        Prompt *one = f().prompt(piece, QStringLiteral("One"), 0);
        f().prompt(piece, QStringLiteral("Two"), 1);
        PromptSidebarModel model(workspace(), *piece);
        // The first reading works out one status for each of the two prompts, and the ten that
        // follow add nothing to the count.
        model.rows();
        QCOMPARE(model.statusCache().computations(), qint64(2));
        for (int repaint = 0; repaint < 10; ++repaint)
            model.rows();
        QCOMPARE(model.statusCache().computations(), qint64(2));

        QSignalSpy changed(&model, &PromptSidebarModel::changed);
        f().interviewTurn(piece, one);
        // The new turn belongs to one prompt, yet both statuses are worked out again: 2 + 2 = 4.
        // The rows are already right at this point, before the changed signal has arrived.
        QCOMPARE(model.rows()[0].status, PromptStatus::inDiscovery);
        QCOMPARE(model.statusCache().computations(), qint64(4));
        // QSignalSpy::wait() succeeds only on a signal emitted while it waits, so changed has to
        // come from the event loop and not from inside interviewTurn().
        QVERIFY(changed.wait());
    }

    void choosingAPromptFlushesMakesItActiveAndMovesThePhase()
    {
        Project *piece = f().project(QStringLiteral("Applications"));
        Prompt *one = f().prompt(piece, QStringLiteral("One"), 0);
        Prompt *odd = f().prompt(piece, QStringLiteral("Odd"), 1);
        // A raw value that names no phase. Choosing this prompt later has to lead to discovery and
        // not leave the phase of the prompt before it.
        odd->currentPhaseRaw.set(QStringLiteral("drafting"));
        Prompt *late = f().prompt(piece, QStringLiteral("Late"), 2, Phase::composition);
        workspace().setActiveProject(piece);
        PromptSidebarModel model(workspace(), *piece);
        int flushes = 0;
        // The flush goes in with the counter's address beside it, and both refer to locals of this
        // test, so it must not run after the test returns.
        const auto registerFlush = [&] {
            workspace().setPendingEditFlush(WorkspaceStore::PendingEditFlush{&flushes, [&flushes] { ++flushes; }});
        };

        QSignalSpy activeChanged(&workspace(), &WorkspaceStore::activePromptChanged);
        registerFlush();
        model.select(*one);
        // Making the piece active has already made its first prompt active, so this choice changes
        // no prompt and records no transition. The pending edit is flushed all the same.
        QCOMPARE(flushes, 1);
        QCOMPARE(activeChanged.count(), 0);
        QVERIFY(f().coordinator().transitions().isEmpty());

        // Chosen by id here and by reference elsewhere; both forms have to lead to the same
        // result. The phase moves to composition first, which makes the return to discovery below
        // visible.
        model.select(late->id());
        QCOMPARE(workspace().activePrompt(), late);
        QCOMPARE(f().coordinator().current(), Phase::composition);
        model.select(*odd);
        QCOMPARE(f().coordinator().current(), Phase::discovery);
        QCOMPARE(workspace().location(), WorkspaceLocation::workshop);
    }

    // Adding a prompt.

    void blankTextAddsNothingAndKeepsThePopoverOpen()
    {
        Project *piece = f().project(QStringLiteral("Applications"));
        f().prompt(piece, QStringLiteral("One"), 0);
        workspace().setActiveProject(piece);
        AddPromptFlow flow(workspace());
        flow.open();
        flow.setDraft(QStringLiteral(" \n\t "));
        QVERIFY(!flow.canAdd());
        // Called although canAdd() is false: add() has to refuse by itself, since a caller may not
        // have asked first.
        flow.add();
        QVERIFY(flow.isPresented());
        QCOMPARE(piece->prompts().size(), qsizetype(1));
    }

    void anAddedPromptIsTrimmedOrderedLastAndBecomesActive()
    {
        Project *piece = f().project(QStringLiteral("Applications"));
        Prompt *first = f().prompt(piece, QStringLiteral("One"), 0);
        f().prompt(piece, QStringLiteral("Seven"), 7);
        workspace().setActiveProject(piece);
        workspace().setActivePrompt(first);
        // The phase is moved away from discovery so that the check after adding proves a real
        // change. A new prompt starts there, wherever the writer was before.
        f().coordinator().transition(Phase::composition, ShellFixture::at(1));
        int flushes = 0;
        workspace().setPendingEditFlush(WorkspaceStore::PendingEditFlush{&flushes, [&flushes] { ++flushes; }});
        AddPromptFlow flow(workspace());
        flow.open();
        flow.setDraft(QStringLiteral("\n\nWhy this college?\nIn 250 words.\n\n"));
        QVERIFY(flow.canAdd());
        flow.add();
        Prompt *added = workspace().activePrompt();
        QVERIFY(added && added != first);
        // The blank lines at both ends are cut and the line break inside the prompt is kept.
        QCOMPARE(added->text(), QStringLiteral("Why this college?\nIn 250 words."));
        // One more than the highest index, 7 + 1 = 8. Counting the prompts would give 2 and place
        // the new one before "Seven".
        QCOMPARE(added->orderIndex(), qint64(8));
        QCOMPARE(flushes, 1);
        QCOMPARE(f().coordinator().current(), Phase::discovery);
        QCOMPARE(flow.draft(), QString());
        QVERIFY(!flow.isPresented());
        QVERIFY(showsPromptSidebar(*piece));
    }

    void withoutAPieceAddingCreatesNothingButStillCloses()
    {
        AddPromptFlow flow(workspace());
        flow.open();
        flow.setDraft(QStringLiteral("A prompt"));
        // There is text but no piece to hold it. Unlike blank text, this closes the popover and
        // empties the draft, and the fetch over the whole context shows that no stray prompt was
        // stored.
        flow.add();
        QVERIFY(!flow.isPresented());
        QCOMPARE(flow.draft(), QString());
        QVERIFY(f().context().fetch<Prompt>().isEmpty());
    }

    void cancelEmptiesTheTextAndAClickOutsideKeepsIt()
    {
        AddPromptFlow flow(workspace());
        flow.open();
        flow.setDraft(QStringLiteral("Half a prompt"));
        // dismiss() closes and keeps the half-written text, while cancel() below throws it away.
        // Merging the two would lose a writer's text at a click outside.
        flow.dismiss();
        QVERIFY(!flow.isPresented());
        QCOMPARE(flow.draft(), QStringLiteral("Half a prompt"));
        flow.open();
        flow.cancel();
        QCOMPARE(flow.draft(), QString());
    }

    // The mentor status.

    void theDigestHoldsFourFactsAndCountsTheRest_data()
    {
        QTest::addColumn<int>("facts");
        QTest::addColumn<QString>("more");
        // Four facts are the limit, so this row expects no line at all; nine facts leave 9 - 4 = 5
        // to be counted.
        QTest::newRow("four") << 4 << QString();
        QTest::newRow("five") << 5 << QStringLiteral("+ 1 more");
        QTest::newRow("nine") << 9 << QStringLiteral("+ 5 more");
    }

    void theDigestHoldsFourFactsAndCountsTheRest()
    {
        QFETCH(int, facts);
        QFETCH(QString, more);
        Project *piece = f().project(QStringLiteral("Piece"));
        QStringList all;
        for (int i = 1; i <= facts; ++i)
            all.append(QStringLiteral("Fact %1").arg(i));
        f().mentorMemory(*piece, all);
        MentorPresenceController presence;
        const MentorStatusDigest digest = MentorStatusText::digestFor(presence, piece);
        QCOMPARE(digest.heldFacts.size(), qsizetype(4));
        // The line is asked for only when something is left over, so a count of zero is compared
        // as an empty string.
        QCOMPARE(digest.additionalFactCount > 0 ? MentorStatusText::moreFactsLine(digest.additionalFactCount)
                                                : QString(),
                 more);
        QVERIFY(!MentorStatusText::isFreshRoom(digest));
    }

    void withoutMemoryTheRoomIsFreshAndNoContextIsMade()
    {
        MentorPresenceController presence;
        presence.setMode(MentorPresenceMode::listening);
        // A missing piece is accepted and gives a fresh room. Listening is a mode of presence and
        // does not count as something remembered.
        QVERIFY(MentorStatusText::isFreshRoom(MentorStatusText::digestFor(presence, nullptr)));
        Project *piece = f().project(QStringLiteral("Piece"));
        const MentorStatusDigest digest = MentorStatusText::digestFor(presence, piece);
        QVERIFY(MentorStatusText::isFreshRoom(digest));
        // Looked at after the digest has been made: reading the status must not create a context
        // for the piece as a side effect.
        QVERIFY(piece->mentorContexts().isEmpty());
        QCOMPARE(MentorStatusText::headerLine(digest), QStringLiteral("Listening · Discovery"));
        QCOMPARE(MentorStatusText::presenceTooltip(MentorPresenceMode::thinking), QStringLiteral("Scrivet — Thinking"));
        QCOMPARE(MentorStatusText::pillAccessibleName(MentorPresenceMode::quiet), QStringLiteral("Scrivet is quiet"));
    }

    void undecodableFactsStillShowTheFocusAndLastTurn()
    {
        Project *piece = f().project(QStringLiteral("Piece"));
        MentorContext &memory = f().mentorMemory(*piece, {}, {ShellFixture::mentorTurn(QStringLiteral(" Go on. "))},
                                                 QStringLiteral("stakes"));
        // Replaces the stored facts with text that cannot be parsed, leaving the turn and the
        // focus of the same record alone. The digest then has no facts, but the turn appears
        // trimmed and the focus with a capital, and so the room is not fresh.
        memory.durableFactsJSON.set("not json");
        MentorPresenceController presence;
        const MentorStatusDigest digest = MentorStatusText::digestFor(presence, piece);
        QVERIFY(digest.heldFacts.isEmpty());
        QCOMPARE(digest.lastMentorTurn, std::optional(QStringLiteral("Go on.")));
        QCOMPARE(digest.currentFocus, std::optional(QStringLiteral("Stakes")));
        QVERIFY(!MentorStatusText::isFreshRoom(digest));
    }

    // Where the content area goes, and what it says without a piece.

    void theLocationChoosesTheScreen_data()
    {
        QTest::addColumn<WorkspaceLocation>("location");
        QTest::addColumn<bool>("piece");
        QTest::addColumn<ContentScreen>("screen");
        QTest::newRow("workshop") << WorkspaceLocation::workshop << true << ContentScreen::workshop;
        // Without a piece the workshop has a screen of its own, while critique and versions fall
        // back to the desk. The desk is shown even when a piece is active.
        QTest::newRow("workshop, no piece") << WorkspaceLocation::workshop << false << ContentScreen::nothingUnderway;
        QTest::newRow("critique, no piece") << WorkspaceLocation::critique << false << ContentScreen::newDraftDesk;
        QTest::newRow("versions, no piece") << WorkspaceLocation::versions << false << ContentScreen::newDraftDesk;
        QTest::newRow("critique") << WorkspaceLocation::critique << true << ContentScreen::critique;
        QTest::newRow("desk") << WorkspaceLocation::newDraft << true << ContentScreen::newDraftDesk;
        QTest::newRow("trash") << WorkspaceLocation::trash << false << ContentScreen::trash;
        QTest::newRow("onboarding") << WorkspaceLocation::voiceLabOnboarding << false
                                    << ContentScreen::voiceLabOnboarding;
    }

    void theLocationChoosesTheScreen()
    {
        QFETCH(WorkspaceLocation, location);
        QFETCH(bool, piece);
        QFETCH(ContentScreen, screen);
        QCOMPARE(contentScreenFor(location, piece), screen);
    }

    void nothingUnderwaySaysOneThingAndLeadsOneWay_data()
    {
        QTest::addColumn<bool>("voice");
        QTest::addColumn<bool>("live");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("button");
        QTest::newRow("voice, pieces set aside")
            << true << true << QStringLiteral("Your pieces are finished or set aside.")
            << QStringLiteral("Start a new draft");
        QTest::newRow("voice, clear desk")
            << true << false << QStringLiteral("Your desk is clear.") << QStringLiteral("Start your first draft");
        // Pieces are live in this row and still the message is about the voice, so the voice is
        // considered before the desk.
        QTest::newRow("no voice")
            << false << true
            << QStringLiteral("Show Scrivet a little of how you write, and its feedback will fit your voice.")
            << QStringLiteral("Set up your writing voice");
    }

    void nothingUnderwaySaysOneThingAndLeadsOneWay()
    {
        QFETCH(bool, voice);
        QFETCH(bool, live);
        QFETCH(QString, body);
        QFETCH(QString, button);
        const NothingUnderwayMessage message = NothingUnderwayMessage::make(voice, live);
        // Title and action depend on the voice alone; whether pieces are live changes just the
        // body and the button.
        QCOMPARE(message.title, voice ? QStringLiteral("Nothing underway") : QStringLiteral("Share your voice"));
        QCOMPARE(message.body, body);
        QCOMPARE(message.buttonTitle, button);
        QCOMPARE(message.action,
                 voice ? NothingUnderwayMessage::Action::openNewDraftDesk
                       : NothingUnderwayMessage::Action::openVoiceLab);
    }

    // The generic-feedback nudge.

    void theNudgeShowsOnceAfterAGenericReading()
    {
        GenericFeedbackNudgeModel nudge(workspace());
        // The argument says whether the reading was generic. Asking does not use the nudge up: it
        // goes on being shown until notNow() or setUpVoice() answers it.
        QVERIFY(!nudge.isShown(false));
        QVERIFY(nudge.isShown(true));
        nudge.notNow();
        QVERIFY(!nudge.isShown(true));
        QCOMPARE(workspace().location(), WorkspaceLocation::workshop);
    }

    void settingUpTheVoiceAnswersTheNudgeAndOpensOnboarding()
    {
        GenericFeedbackNudgeModel nudge(workspace());
        nudge.setUpVoice();
        QCOMPARE(workspace().location(), WorkspaceLocation::voiceLabOnboarding);
        // Read back from the preferences with false as the default, so the check passes only if
        // the answer was really stored there.
        QVERIFY(f().preferences().boolValue(GenericFeedbackNudgeModel::shownKey, false));
        QVERIFY(!nudge.isShown(true));
    }

    void aPopulatedVoiceNeverSeesTheNudge()
    {
        f().populateVoice();
        // Asked with true, the case in which the nudge would otherwise be shown, so the populated
        // voice alone accounts for its absence.
        QVERIFY(!GenericFeedbackNudgeModel(workspace()).isShown(true));
    }
};

// Runs on a QCoreApplication, which still gives changed.wait() its event loop. A test here that
// built a widget would need QTEST_MAIN instead.
QTEST_GUILESS_MAIN(TestShellDecisions)
#include "tst_shell_decisions.moc"
