// The review sheet over a real review pass in the room: its rows, a stale
// row and its confirmation, Apply as one undo step with the version toast,
// decisions kept through closing, Discard and Run again.

#include "ScreenFixture.h"
#include "Screenshot.h"
#include "TabCycle.h"
#include "composition/CompositionView.h"
#include "composition/ReviewChangeRow.h"
#include "composition/ReviewChangesSheet.h"
#include "composition/core/CompositionViewModel.h"
#include "composition/core/RememberedMarginTabs.h"
#include "composition/editor/CompositionEditorView.h"
#include "design/CheckBox.h"
#include "model/critique/ReviewChange.h"
#include "model/critique/ReviewNote.h"
#include "model/critique/ReviewResult.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "workspace/WorkspaceStore.h"

#include <QAbstractButton>
#include <QStandardPaths>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;
using ReviewPhase = CompositionViewModel::ReviewPhase;

namespace {

// Three paragraphs parted by blank lines, the mark that open() and rewriteSecondParagraph() split
// on. The scripted replies count paragraphs from 1, so their paragraph="2" is parts[1] here.
// Adding or moving a paragraph changes what those replies point at.
const QString pieceText =
    QStringLiteral("The harbor wakes before the town does, and the gulls are the first to say so.\n\n"
                   "My father kept the tide tables in a drawer by the stove, folded twice and soft at the creases.\n\n"
                   "He never said where he was going; he only said when he would be back.");

// Revise ¶2, insert after ¶1, cut ¶3, and one change that names a paragraph
// the draft does not have.
const QString wholePieceReply = QStringLiteral(
    "<changes>"
    "<change kind=\"revise\" paragraph=\"2\">My father kept the tide tables in the drawer by the stove, folded "
    "twice, soft at every crease, and he read them the way other men read the paper.</change>"
    "<change kind=\"insert\" after=\"1\">Nobody in our house woke before him.</change>"
    "<change kind=\"delete\" paragraph=\"3\"/>"
    "<change kind=\"revise\" paragraph=\"9\">Nothing.</change>"
    "</changes>");

// The calls go in order: open(), then review(), then sheet(). open() makes the room whose view
// model model() dereferences, and change() reads the result that review() leaves behind.
class SheetFixture : public ScreenFixture {
public:
    // Declared before the room, so it is still alive while the room is destroyed.
    RememberedMarginTabs tabs;
    // Null until open() has run.
    Project *piece = nullptr;
    std::unique_ptr<CompositionView> room;

    // Order matters here: the project and its prompt are saved and the project made active before
    // the loop, because the loop reads the active prompt's id without a null check. The room comes
    // last, once its text is in the store.
    void open(const QString &writingType = QStringLiteral("personalEssay"))
    {
        piece = project(QStringLiteral("The harbor"), 1, Phase::composition);
        piece->writingTypeRaw.set(writingType);
        prompt(piece, QStringLiteral("Write about the harbor"), 0, Phase::composition);
        context().save();
        workspace().setActiveProject(piece);
        const QStringList parts = pieceText.split(QStringLiteral("\n\n"));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            // The index doubles as the paragraph's place in the draft: "The harbor wakes" gets 0,
            // the tide tables 1, the last paragraph 2.
            auto *paragraph = context().insert(std::make_unique<Paragraph>(parts[i], i, clock()));
            paragraph->project.set(piece);
            paragraph->promptID.set(workspace().activePrompt()->id());
        }
        context().save();
        room = std::make_unique<CompositionView>(screenContext(), *piece, tabs);
        room->resize(1440, 900);
        room->show();
        room->appeared();
        drainEvents();
    }

    // Usable after open(): the view model is null until the room has been shown and told that it
    // appeared, and nothing here checks for that.
    CompositionViewModel &model() { return *room->viewModel(); }
    CompositionEditorView *editor() { return room->findChild<CompositionEditorView *>(); }

    // A review pass over the whole piece that ends with `reply`.
    void review(const QString &reply)
    {
        // Queued before the pass starts, so that the request finds its answer waiting.
        llm.server.enqueue(ScriptedReply::eventStream({StreamEvents::textStream({reply})}));
        model().runReviewPass();
        // The reply comes in through the event loop, which this macro keeps running while it
        // waits. Leaving the generating phase is not yet success, so the two checks below tell a
        // finished review from a failed one.
        QTRY_VERIFY_WITH_TIMEOUT(model().reviewPhase() != ReviewPhase::generating(), 10000);
        QCOMPARE(model().reviewPhase(), ReviewPhase::reviewing());
        QVERIFY(model().reviewResult());
    }

    // The sheet has two holders, the returned pointer and the room as its Qt parent. The tests
    // declare it after the fixture, so it is deleted first and takes itself off the room's list of
    // children; the room then does not delete it again.
    std::unique_ptr<ReviewChangesSheet> sheet()
    {
        auto made = std::make_unique<ReviewChangesSheet>(model(), QColor(0x36, 0x57, 0x50), room.get());
        // show() returns at once, where exec() would hold the test in the dialog's own loop before
        // it could press a button.
        made->show();
        drainEvents();
        return made;
    }

    // Gives the first change of this kind, or null. One is enough, as wholePieceReply leaves one
    // change of each kind. The result must still be there: after Apply or Discard it is null.
    ReviewChange *change(ReviewChangeKind kind)
    {
        for (ReviewChange *c : model().reviewResult()->orderedChanges()) {
            if (c->kind() == kind)
                return c;
        }
        return nullptr;
    }

    // The writer rewrites ¶2 in the editor.
    void rewriteSecondParagraph()
    {
        // The other two paragraphs are joined back unchanged, so ¶2 is the one place where the
        // draft differs from what the pass read.
        QStringList parts = pieceText.split(QStringLiteral("\n\n"));
        parts[1] = QStringLiteral("My father kept nothing in the drawer but string.");
        editor()->setPlainText(parts.join(QStringLiteral("\n\n")));
        drainEvents();
    }
};

} // namespace

// Each test of the sheet builds its own SheetFixture, so a decision or a queued reply does not
// carry over to the next.
class TestReviewChangesSheet : public QObject {
    Q_OBJECT

private slots:
    // Test mode points the standard paths away from the user's own files, and the fixed locale
    // keeps formatted text the same on every machine.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // A whole-piece pass opens with one row per change, in order, the
    // left-out change listed above them, and Apply on.
    void aWholePieceReviewOpensInTheSheet()
    {
        SheetFixture f;
        f.open();
        f.review(wholePieceReply);
        auto sheet = f.sheet();
        QCOMPARE(sheet->objectName(), QStringLiteral("reviewChangesSheet"));
        QCOMPARE(sheet->size(), QSize(760, 620));
        QVERIFY(sheet->minimumSize().width() >= 640 && sheet->minimumSize().height() >= 480);

        const QList<ReviewChange *> changes = f.model().reviewResult()->orderedChanges();
        // The reply holds four changes, but the one for paragraph 9 cannot be placed in a draft of
        // three. It is left out of the list and of the "of 3" in the summary, and shows in the
        // dropped block instead.
        QCOMPARE(changes.size(), 3);
        const QList<ReviewChangeRow *> rows = sheet->rows();
        QCOMPARE(rows.size(), 3);
        QStringList kinds, places;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i]->changeID(), changes[i]->id());
            kinds.append(rows[i]->kindText());
            places.append(rows[i]->positionText());
            QVERIFY(!rows[i]->showsStaleNotice());
        }
        // Rows follow the draft, not the reply: the reply names the revision of ¶2 first, yet the
        // insertion after ¶1 stands above it.
        QCOMPARE(kinds, QStringList({QStringLiteral("INSERTED"), QStringLiteral("REVISED"), QStringLiteral("CUT")}));
        QCOMPARE(
            places,
            QStringList({QStringLiteral("after \u00B6 1"), QStringLiteral("\u00B6 2"), QStringLiteral("\u00B6 3")}));
        // The cut waits for the writer's check; it is dimmed until then.
        QVERIFY(!rows[2]->checkBox()->isChecked());
        QCOMPARE(rows[2]->rowOpacity(), 0.55);
        QCOMPARE(rows[2]->checkBox()->toolTip(), QStringLiteral("Check to cut this paragraph"));
        QCOMPARE(rows[0]->rowOpacity(), 1.0);
        // The insertion and the revision start accepted and the cut does not, which makes two of
        // three.
        QCOMPARE(sheet->summaryText(), QStringLiteral("2 of 3 changes will apply \u00B7 uncheck a row to reject it"));
        QVERIFY(sheet->showsDroppedBlock());
        QVERIFY(!sheet->showsIncompleteBanner());
        QVERIFY(!sheet->showsEmptyResult());
        QVERIFY(!sheet->runAgainButton());
        QCOMPARE(sheet->applyButton()->objectName(), QStringLiteral("reviewApplyButton"));
        QVERIFY(sheet->applyButton()->isEnabled());
        closeUp(sheet.get(), QStringLiteral("composition-review-sheet-closeup"), 2);

        // Checking the cut writes the record; the row is the same widget.
        ReviewChangeRow *cutRow = rows[2];
        cutRow->checkBox()->click();
        QVERIFY(f.change(ReviewChangeKind::removed)->accepted());
        // The row has to be updated in place. A rebuilt list would delete the widget that was just
        // clicked, and cutRow, used below, would dangle.
        QCOMPARE(sheet->rows()[2], cutRow);
        QVERIFY(cutRow->checkBox()->isChecked());
        QCOMPARE(cutRow->checkBox()->toolTip(), QStringLiteral("Uncheck to keep this paragraph"));
        QCOMPARE(cutRow->rowOpacity(), 1.0);
        QCOMPARE(sheet->summaryText(), QStringLiteral("3 of 3 changes will apply \u00B7 uncheck a row to reject it"));
    }

    // Every stop of the sheet shows where the keyboard is: its rows' ticks,
    // the list of changes it scrolls, and its buttons.
    void everyStopShowsTheFocus()
    {
        SheetFixture f;
        f.open();
        f.review(wholePieceReply);
        auto sheet = f.sheet();
        sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet.get()));
        const QList<TabStop> stops = walkTabCycle(sheet.get());
        const QStringList names = stopNames(stops);
        // These names are asked for first because an empty or shortened walk would pass the check
        // for unseen stops without having proved anything.
        for (const char *name : {"reviewChangesScroll", "reviewApplyButton", "reviewCloseButton"})
            QVERIFY2(names.contains(QLatin1String(name)), qPrintable(names.join(u", ")));
        const QStringList unseen = stopsShowingNoFocus(stops);
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QStringLiteral(", "))));
    }

    // The writer rewrote ¶2 after the pass: its row warns, counts as
    // skipped, and takes the change only once confirmed.
    void aStaleRowNeedsConfirming()
    {
        SheetFixture f;
        f.open();
        f.review(wholePieceReply);
        f.rewriteSecondParagraph();
        auto sheet = f.sheet();
        // The draft was changed before the sheet was made, so the sheet has to find the stale row
        // as it is built, not by watching the editor.
        ReviewChangeRow *row = sheet->rowFor(f.change(ReviewChangeKind::modified)->id());
        QVERIFY(row->showsStaleNotice());
        QCOMPARE(row->staleText(),
                 QStringLiteral("This paragraph changed after Scrivet read it, so Apply will skip this change."));
        QVERIFY(row->applyAnywayButton()->isVisibleTo(sheet.get()));
        QCOMPARE(row->rowOpacity(), 1.0);
        // Of three changes the insertion alone counts: the revision is stale and the cut is still
        // unchecked. Confirming the revision below brings the count to two.
        QCOMPARE(sheet->summaryText(),
                 QStringLiteral("1 of 3 changes will apply \u00B7 uncheck a row to reject it "
                                "\u00B7 1 skipped because the draft changed"));
        screenshot(sheet.get(), QStringLiteral("composition-review-sheet-stale"));

        row->applyAnywayButton()->click();
        QVERIFY(f.change(ReviewChangeKind::modified)->staleConfirmed());
        QCOMPARE(sheet->rowFor(f.change(ReviewChangeKind::modified)->id()), row);
        QCOMPARE(row->staleText(),
                 QStringLiteral("This paragraph changed after Scrivet read it. You confirmed it, so "
                                "Apply will use this change anyway."));
        QVERIFY(!row->applyAnywayButton()->isVisibleTo(sheet.get()));
        QVERIFY(row->checkBox()->isChecked());
        QCOMPARE(sheet->summaryText(), QStringLiteral("2 of 3 changes will apply \u00B7 uncheck a row to reject it"));
    }

    // Apply writes the accepted changes as one undo step, keeps the draft
    // before it as a version, and ends the review.
    void applyIsOneUndoStep()
    {
        SheetFixture f;
        f.open();
        f.review(wholePieceReply);
        auto sheet = f.sheet();
        const QString before = f.editor()->toRawText();
        sheet->applyButton()->click();
        drainEvents();
        QCOMPARE(sheet->result(), int(QDialog::Accepted));
        QVERIFY(!sheet->isVisible());
        QCOMPARE(f.workspace().draftVersionToastMessage(),
                 QStringLiteral("v1 preserved \u00B7 applying critique to v2"));
        QVERIFY(!f.model().reviewResult());
        QCOMPARE(f.model().reviewPhase(), ReviewPhase::building());
        const QStringList applied = f.editor()->toRawText().split(QStringLiteral("\n\n"));
        // Three paragraphs and the inserted one make four; the cut was left unchecked, so ¶3
        // stays. The insertion takes index 1 and pushes the revised paragraph to index 2.
        QCOMPARE(applied.size(), 4);
        QCOMPARE(applied[1], QStringLiteral("Nobody in our house woke before him."));
        QVERIFY(applied[2].contains(QStringLiteral("the way other men read the paper")));
        QCOMPARE(f.editor()->undoTitle(), QStringLiteral("Undo Apply Review Changes"));
        // One undo takes the whole review back.
        f.editor()->undo();
        drainEvents();
        QCOMPARE(f.editor()->toRawText(), before);
        // The model's buffer is compared apart from the editor, since an undo that reached the
        // widget alone would leave the applied text in the model.
        QCOMPARE(f.model().editorBuffer(), before);
    }

    // Closing keeps every decision; a new sheet shows them again. Discard
    // ends the review and keeps the writer's notes for the next pass.
    void closingKeepsDecisionsAndDiscardEnds()
    {
        SheetFixture f;
        f.open();
        f.review(wholePieceReply);
        auto *note =
            f.context().insert(std::make_unique<ReviewNote>(QStringLiteral("tide tables"), QStringLiteral("Sharper"), 1,
                                                            f.workspace().activePrompt()->id(), f.clock()));
        note->project.set(f.piece);
        f.model().setPendingReviewNotes({note});
        {
            // This sheet is destroyed at the end of the block, so the one made after it can show
            // the unchecked row from the review's own record and from nowhere else.
            auto sheet = f.sheet();
            sheet->rows()[0]->checkBox()->click();
            sheet->closeButton()->click();
            // Close ends in Rejected, while Apply, Discard and Run again end in Accepted. The code
            // therefore says whether the sheet was put aside, not which of the three was pressed.
            QCOMPARE(sheet->result(), int(QDialog::Rejected));
            QVERIFY(f.model().reviewResult());
        }
        auto sheet = f.sheet();
        QVERIFY(!sheet->rows()[0]->checkBox()->isChecked());
        QCOMPARE(sheet->rows()[0]->rowOpacity(), 0.55);
        // The insertion was unchecked in the first sheet and the cut was not checked in either, so
        // the revision is the one left.
        QCOMPARE(sheet->summaryText(), QStringLiteral("1 of 3 changes will apply \u00B7 uncheck a row to reject it"));
        const QString text = f.model().editorBuffer();
        sheet->discardButton()->click();
        QCOMPARE(sheet->result(), int(QDialog::Accepted));
        QVERIFY(!f.model().reviewResult());
        QCOMPARE(f.model().editorBuffer(), text);
        QCOMPARE(f.model().pendingReviewNotes().size(), 1);
    }

    // A pass cut short says so; Run again shows while a re-run can be made
    // and starts it.
    void anIncompletePassRunsAgain_data()
    {
        QTest::addColumn<QString>("writingType");
        QTest::addColumn<bool>("runsAgain");
        QTest::newRow("essay") << QStringLiteral("personalEssay") << true;
        QTest::newRow("student work") << QStringLiteral("studentSchoolAssignment") << false;
    }

    void anIncompletePassRunsAgain()
    {
        QFETCH(QString, writingType);
        QFETCH(bool, runsAgain);
        SheetFixture f;
        f.open(writingType);
        // The closing tag of the list is missing, which marks the pass as cut short even though
        // its one change is whole.
        f.review(QStringLiteral("<changes><change kind=\"revise\" paragraph=\"1\">The harbor wakes first.</change>"));
        QVERIFY(f.model().reviewResult()->incomplete());
        auto sheet = f.sheet();
        QVERIFY(sheet->showsIncompleteBanner());
        // For student work the button is not there at all, rather than shown and disabled.
        QCOMPARE(sheet->runAgainButton() != nullptr, runsAgain);
        if (!runsAgain)
            return;
        screenshot(sheet.get(), QStringLiteral("composition-review-sheet-incomplete"));
        f.llm.server.enqueue(ScriptedReply::eventStream({StreamEvents::textStream({QStringLiteral("<changes>")})}, 50));
        sheet->runAgainButton()->click();
        QCOMPARE(sheet->result(), int(QDialog::Accepted));
        QCOMPARE(f.model().reviewPhase(), ReviewPhase::generating());
        // Waits for the second pass to end, so the fixture is not torn down while a request is
        // still running.
        QTRY_VERIFY_WITH_TIMEOUT(f.model().reviewPhase() != ReviewPhase::generating(), 10000);
    }

    // A pass that found nothing: the empty line, Apply off, Discard still ends it.
    void nothingToChange()
    {
        SheetFixture f;
        f.open();
        // The list is empty but closed, so this is a finished pass with no changes and not an
        // incomplete one.
        f.review(QStringLiteral("<changes></changes>"));
        auto sheet = f.sheet();
        QVERIFY(sheet->showsEmptyResult());
        QVERIFY(sheet->rows().isEmpty());
        QCOMPARE(sheet->summaryText(), QStringLiteral("No changes proposed."));
        QVERIFY(!sheet->applyButton()->isEnabled());
        sheet->discardButton()->click();
        QVERIFY(!f.model().reviewResult());
    }
};

// The .moc include below brings in the meta-object code of a Q_OBJECT class that is defined in a
// source file rather than in a header.
QTEST_MAIN(TestReviewChangesSheet)
#include "tst_review_changes_sheet.moc"
