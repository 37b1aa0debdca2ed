/*
 * Tests the versions screen of a piece: its list of version cards, the frozen text of a single
 * version, and the side-by-side comparison when there are more. Each test creates a piece with a
 * prompt, adds drafts, moves the workspace from the library to the versions, and then builds the
 * view, which takes its state from that workspace. Comparisons are built asynchronously, so tests
 * wait for them before reading rows or positions. The selection tests send mouse and key events to
 * paragraph views and compare the clipboard or the selected text with the source paragraphs.
 */
#include "../core/LibraryRecords.h"
#include "ScreenFixture.h"
#include "Screenshot.h"
#include "design/ManuscriptParagraphText.h"
#include "design/ManuscriptTextSelection.h"
#include "design/ScrivetFonts.h"
#include "library/screens/ShelfParts.h"
#include "library/screens/VersionsView.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;

namespace {

using VersionsFixture = LibraryRecordsOf<ScreenFixture>;

const QList<QSize> versionSizes{QSize(1440, 900), QSize(1080, 720)};

// Four paragraphs split by blank lines; oneVersionShowsFrozenText counts on four paragraph views
// from it.
const QString first = QStringLiteral(
    "The river kept everything we gave it: the boots, the letters, the summer my brother learned to swim.\n\n"
    "I went back in March to see what it would return. The water was high and brown and in no hurry.\n\n"
    "My mother said the river owed us nothing. I think she meant that we owed it less than we believed.\n\n"
    "We stood on the bank until the light went.");
// Differs from the text above in three places: "finally" is added in the opening, the paragraph
// about the mother is gone, and one about the drive home is added. These are the three changes
// threeVersionsCompare steps through, so editing either text can alter that count.
const QString second = QStringLiteral(
    "The river kept everything we gave it: the boots, the letters, the summer my brother finally learned to swim.\n\n"
    "I went back in March to see what it would return. The water was high and brown and in no hurry.\n\n"
    "We stood on the bank until the light went.\n\n"
    "On the drive home nobody spoke, and the radio played a song none of us knew.");

// A piece whose one prompt is active, shown from the library.
Project *pieceWithPrompt(VersionsFixture &f, Prompt **prompt)
{
    // The prompt is handed back through the pointer because the drafts need its id when they are
    // created.
    Project *piece = f.project(QStringLiteral("What the river kept"), 1, Phase::composition);
    *prompt = f.prompt(piece, QStringLiteral("Write about a place."));
    return piece;
}

void openFromLibrary(VersionsFixture &f, Project *piece)
{
    // The library is opened first, so that the back button has it to return to. With nullptr as
    // the second argument the view starts on the newest version, as threeVersionsCompare checks.
    f.workspace().openLibrary();
    f.workspace().openVersionsFromLibrary(*piece, nullptr);
}

bool waitForComparison(VersionsView &view)
{
    // Returns false when there is no comparison pane, or when a running build has not reported a
    // new model within 5 seconds. A build that has already finished returns at once, since waiting
    // for its signal would just time out.
    auto *pane = view.findChild<ComparisonPane *>();
    if (!pane)
        return false;
    if (!pane->builder().isBuilding())
        return true;
    QSignalSpy built(&pane->builder(), &ComparisonBuilder::modelChanged);
    return built.wait(5000);
}

// The paragraph views attached to a selection, in the column's order.
QList<ManuscriptParagraphText *> viewsOf(QWidget *root, const ManuscriptTextSelection *selection)
{
    // A snapshot: views created later, as rows are added, are not in the list.
    QList<ManuscriptParagraphText *> views;
    for (ManuscriptParagraphText *text : root->findChildren<ManuscriptParagraphText *>())
        if (text->selection() == selection)
            views.append(text);
    // findChildren follows the object tree, which need not match the order of the text, so the
    // views are sorted by their index in the selection.
    std::sort(views.begin(), views.end(), [](auto *a, auto *b) { return a->selectionIndex() < b->selectionIndex(); });
    return views;
}

// A press on one view and a drag, the button held, to a point of another:
// the pressed view keeps the mouse, as a real drag does.
void dragBetween(ManuscriptParagraphText *from, QPoint fromPoint, QWidget *to, QPoint toPoint)
{
    // The press goes to the first view, and the later events are sent there too, even when the
    // pointer is over another widget.
    QTest::mousePress(from, Qt::LeftButton, Qt::NoModifier, fromPoint);
    // The end point is kept in global coordinates because the two widgets have different origins.
    const QPoint global = to->mapToGlobal(toPoint);
    // A move event names no button as its cause; the held left button is given in the separate set
    // of pressed buttons.
    QMouseEvent move(QEvent::MouseMove, QPointF(from->mapFromGlobal(global)), QPointF(global), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(from, &move);
    // Mapped from global again, not reused from the move: if the move scrolled the text, the
    // pressed view has shifted and the old local point would be somewhere else.
    QTest::mouseRelease(from, Qt::LeftButton, Qt::NoModifier, from->mapFromGlobal(global));
}

QString copied(QWidget *focus)
{
    // Cleared first, so an empty result means that the key press copied nothing, and text from an
    // earlier copy cannot pass for a new one.
    QApplication::clipboard()->clear();
    QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier);
    return QApplication::clipboard()->text();
}

} // namespace

// Qt Test runs the private slots in the order they are declared. No test relies on another, as
// each has its own fixture and view.
class TestVersionsView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ScrivetFonts::registerApplicationFonts(); }
    void noVersions();
    void oneVersionShowsFrozenText();
    void threeVersionsCompare();
    void longNoteWrapsInItsCard();
    void longComparisonMakesRowsAsNeeded();
    void frozenTextIsSelectedAndCopiedAcrossParagraphs();
    void comparisonSidesAreSelectedApart();
    void aDragPastTheBottomScrollsTheText();
};

void TestVersionsView::noVersions()
{
    for (const QSize size : versionSizes) {
        VersionsFixture f;
        Prompt *prompt = nullptr;
        Project *piece = pieceWithPrompt(f, &prompt);
        openFromLibrary(f, piece);
        VersionsView view(f.screenContext());
        view.resize(size);
        view.show();
        QVERIFY(view.findChild<QWidget *>(QStringLiteral("versionsEmpty"))->isVisible());
        // The label exists even with no versions, so its visibility is checked and not its
        // absence.
        QVERIFY(!view.findChild<QLabel *>(QStringLiteral("versionCount"))->isVisible());
        QVERIFY(windowScreenshot(&view, size, QStringLiteral("library-versions-none-%1").arg(size.width())));
        view.findChild<QAbstractButton *>(QStringLiteral("backButton"))->click();
        QCOMPARE(f.workspace().location(), WorkspaceLocation::library);
    }
}

void TestVersionsView::oneVersionShowsFrozenText()
{
    for (const QSize size : versionSizes) {
        VersionsFixture f;
        Prompt *prompt = nullptr;
        Project *piece = pieceWithPrompt(f, &prompt);
        f.version(piece, 1, first, prompt->id());
        openFromLibrary(f, piece);
        VersionsView view(f.screenContext());
        view.resize(size);
        view.show();
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("versionCount"))->text(), QStringLiteral("1 version"));
        QCOMPARE(view.findChildren<QWidget *>(QStringLiteral("versionCard")).size(), 1);
        QVERIFY(view.findChild<QLabel *>(QStringLiteral("currentMark")));
        // The sole version is also the current one, so there is nothing to restore and the button
        // stays hidden.
        QVERIFY(!view.findChild<QWidget *>(QStringLiteral("restoreVersion"))->isVisible());
        QWidget *frozen = view.findChild<QWidget *>(QStringLiteral("frozenDraft"));
        QVERIFY(frozen && frozen->isVisible());
        // One view for each paragraph of first, with the blank lines between them making none.
        QCOMPARE(frozen->findChildren<ManuscriptParagraphText *>().size(), 4);
        QVERIFY(windowScreenshot(&view, size, QStringLiteral("library-versions-one-%1").arg(size.width())));
    }
}

void TestVersionsView::threeVersionsCompare()
{
    for (const QSize size : versionSizes) {
        VersionsFixture f;
        Prompt *prompt = nullptr;
        Project *piece = pieceWithPrompt(f, &prompt);
        Draft *v1 = f.version(piece, 1, QStringLiteral("Just a start."), prompt->id());
        // The middle draft takes first and the newest takes second, so the comparison shown on
        // opening is between those two texts.
        Draft *v2 = f.version(piece, 2, first, prompt->id(), MintTrigger::preCritiqueAuto);
        Draft *v3 = f.version(piece, 3, second, prompt->id(), MintTrigger::postCritiqueEdits);
        Q_UNUSED(v1);
        openFromLibrary(f, piece);
        VersionsView view(f.screenContext());
        view.resize(size);
        view.show();
        QCOMPARE(view.model()->selectedDraft(), v3);
        QVERIFY(waitForComparison(view));
        // Lets the pane take up the finished model before its position and rows are read.
        drainEvents();
        auto *pane = view.findChild<ComparisonPane *>();
        QVERIFY(pane->isVisible());
        QCOMPARE(pane->positionText(), QStringLiteral("Change 1 of 3"));
        QVERIFY(windowScreenshot(&view, size, QStringLiteral("library-versions-three-%1").arg(size.width())));
        view.findChild<QAbstractButton *>(QStringLiteral("comparisonNext"))->click();
        view.findChild<QAbstractButton *>(QStringLiteral("comparisonNext"))->click();
        QCOMPARE(pane->positionText(), QStringLiteral("Change 3 of 3"));
        // Two clicks go from change 1 to 3. Stepping does not wrap round, so the button is
        // disabled at the last change.
        QVERIFY(!view.findChild<QAbstractButton *>(QStringLiteral("comparisonNext"))->isEnabled());

        // An older card offers restoring; restoring opens the workshop.
        QList<shelf::PointerArea *> cards;
        // The cast is unchecked and holds as long as widgets named versionCard are PointerArea
        // objects. It is needed to reach their clicked signal.
        for (QWidget *card : view.findChildren<QWidget *>(QStringLiteral("versionCard")))
            cards.append(static_cast<shelf::PointerArea *>(card));
        // Cards run from newest to oldest: index 0 is v3 and index 1 is v2. The signal is emitted
        // directly, so no pointer position is involved.
        emit cards.at(1)->clicked();
        drainEvents();
        QCOMPARE(view.model()->selectedDraft(), v2);
        QVERIFY(view.findChild<QWidget *>(QStringLiteral("restoreVersion"))->isVisible());
        // Choosing another version starts a new comparison, now of v2 with an earlier draft, so it
        // has to be waited for again.
        QVERIFY(waitForComparison(view));
        QVERIFY(windowScreenshot(&view, size, QStringLiteral("library-versions-older-%1").arg(size.width())));
        view.findChild<QAbstractButton *>(QStringLiteral("restoreVersion"))->click();
        QCOMPARE(f.workspace().location(), WorkspaceLocation::workshop);
    }
}

void TestVersionsView::longNoteWrapsInItsCard()
{
    VersionsFixture f;
    Prompt *prompt = nullptr;
    Project *piece = pieceWithPrompt(f, &prompt);
    f.version(piece, 1, first, prompt->id());
    Draft *v2 = f.version(piece, 2, second, prompt->id());
    v2->changeSummary.set(QStringLiteral(
        "Tightened the opening so the brother arrives earlier, cut the paragraph about the mother, and added a "
        "closing image of the drive home in which nobody speaks."));
    openFromLibrary(f, piece);
    VersionsView view(f.screenContext());
    view.resize(1080, 720);
    view.show();
    // The narrower window is used here, and the wait and drained events let the cards reach their
    // final width before heights are measured.
    QVERIFY(waitForComparison(view));
    drainEvents();
    const QList<QLabel *> notes = view.findChildren<QLabel *>(QStringLiteral("versionNote"));
    QVERIFY(notes.first()->wordWrap());
    // The first note belongs to the top card, v2. Being taller than two lines means the text
    // really wrapped: with a line height of 20, the label must exceed 40.
    QVERIFY(notes.first()->height() > 2 * notes.first()->fontMetrics().height());
    QVERIFY(windowScreenshot(&view, QSize(1080, 720), QStringLiteral("library-versions-long-note-1080")));
}

void TestVersionsView::longComparisonMakesRowsAsNeeded()
{
    VersionsFixture f;
    Prompt *prompt = nullptr;
    Project *piece = pieceWithPrompt(f, &prompt);
    QStringList earlier, later;
    for (int p = 0; p < 120; ++p) {
        earlier.append(QStringLiteral("Paragraph %1 says what it says in plain words.").arg(p));
        // Paragraphs 5 and 110 are reworded and the rest are shared, giving two changes far apart.
        // earlier.last() is the paragraph appended just above.
        later.append(p == 5 || p == 110 ? QStringLiteral("Paragraph %1 says it in changed words.").arg(p)
                                        : earlier.last());
    }
    f.version(piece, 1, earlier.join(QStringLiteral("\n\n")), prompt->id());
    f.version(piece, 2, later.join(QStringLiteral("\n\n")), prompt->id());
    openFromLibrary(f, piece);
    VersionsView view(f.screenContext());
    view.resize(1080, 720);
    view.show();
    QVERIFY(waitForComparison(view));
    drainEvents();
    const qsizetype made = view.findChildren<QWidget *>(QStringLiteral("comparisonRow")).size();
    // Fewer rows than paragraphs shows that the far end has not been laid out yet. Without this
    // the step below would prove nothing about making rows on demand.
    QVERIFY(made > 0 && made < 120);
    // Stepping to a change far down makes the rows up to it.
    view.findChild<QAbstractButton *>(QStringLiteral("comparisonNext"))->click();
    auto *pane = view.findChild<ComparisonPane *>();
    // The pane opens on change 1, so a single click lands on the one in paragraph 110.
    QCOMPARE(pane->positionText(), QStringLiteral("Change 2 of 2"));
    bool found = false;
    // The rows are listed afresh, as the click has added to them, and are matched by the rowID
    // property that each row carries.
    for (QWidget *row : view.findChildren<QWidget *>(QStringLiteral("comparisonRow")))
        found = found || row->property("rowID").toInt() == pane->builder().currentChangeID();
    QVERIFY(found);
}

void TestVersionsView::frozenTextIsSelectedAndCopiedAcrossParagraphs()
{
    VersionsFixture f;
    Prompt *prompt = nullptr;
    Project *piece = pieceWithPrompt(f, &prompt);
    // The asterisks are markup, so the first paragraph is shown as "A plain start." and is shorter
    // than its source. With the four from first there are five paragraphs.
    f.version(piece, 1, QStringLiteral("A *plain* start.\n\n") + first, prompt->id());
    openFromLibrary(f, piece);
    VersionsView view(f.screenContext());
    view.resize(1440, 900);
    view.show();
    // The mouse points below are worked out from real widths and text layout, so the window has to
    // be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *selection = view.findChild<ManuscriptTextSelection *>(QStringLiteral("frozenDraftSelection"));
    QVERIFY(selection);
    const QList<ManuscriptParagraphText *> paragraphs = viewsOf(&view, selection);
    QCOMPARE(paragraphs.size(), 5);
    const QString plain = paragraphs.at(0)->display().text;
    QCOMPARE(plain, QStringLiteral("A plain start."));
    // Hides the file-level text of the same name; here it is the displayed text of the second
    // paragraph.
    const QString second = paragraphs.at(1)->display().text;

    // From the second character of the first paragraph into the second: the
    // copy holds the display text (no markup), the paragraphs a blank line apart.
    const qsizetype from = 1;
    QPoint fromPoint(0, 4);
    // Moves right a pixel at a time until the hit test gives position 1, so the start does not
    // depend on glyph widths. The loop ends because the text is longer than one character.
    while (paragraphs.at(0)->cursorPositionAt(fromPoint) < from)
        fromPoint.rx() += 1;
    const QPoint toPoint(paragraphs.at(1)->width() / 3, 4);
    // The end position is asked from the view and not fixed, since it depends on how the font lays
    // out the line.
    const qsizetype to = paragraphs.at(1)->cursorPositionAt(toPoint);
    // Strictly inside the paragraph, so the first copy is a partial one and there is a character
    // left for Shift+Right.
    QVERIFY(to > 0 && to < second.size());
    dragBetween(paragraphs.at(0), fromPoint, paragraphs.at(1), toPoint);
    // From position 1 the first paragraph gives " plain start.", then comes the blank line and the
    // first characters of the second paragraph, up to the hit position.
    QCOMPARE(copied(paragraphs.at(0)), plain.mid(from) + QStringLiteral("\n\n") + second.left(to));
    screenshot(&view, QStringLiteral("library-versions-frozen-selected-1440"));

    // Shift+Right takes one more character; a drag ending in the gap below a
    // paragraph takes that paragraph to its end.
    QTest::keyClick(paragraphs.at(0), Qt::Key_Right, Qt::ShiftModifier);
    // The key went to the first paragraph's view, yet the end in the second one moved: the views
    // share one selection, and any of them can take its keys.
    QCOMPARE(copied(paragraphs.at(0)), plain.mid(from) + QStringLiteral("\n\n") + second.left(to + 1));
    // The point is 9 below the bottom edge and near the left. It still takes the paragraph to its
    // end, so the horizontal position does not count in the gap.
    dragBetween(paragraphs.at(0), fromPoint, paragraphs.at(1), QPoint(4, paragraphs.at(1)->height() + 9));
    QCOMPARE(copied(paragraphs.at(0)), plain.mid(from) + QStringLiteral("\n\n") + second);

    // Select all takes the whole text; a click clears the selection and
    // copying then leaves the clipboard as it was.
    QTest::keyClick(paragraphs.at(2), Qt::Key_A, Qt::ControlModifier);
    QStringList all;
    for (ManuscriptParagraphText *text : paragraphs)
        all.append(text->display().text);
    QCOMPARE(copied(paragraphs.at(2)), all.join(QStringLiteral("\n\n")));
    QTest::mouseClick(paragraphs.at(3), Qt::LeftButton, Qt::NoModifier, QPoint(10, 4));
    QVERIFY(!selection->hasSelection());
    // Empty because copied() cleared the clipboard and the copy, with nothing selected, wrote
    // nothing to it.
    QCOMPARE(copied(paragraphs.at(3)), QString());
}

void TestVersionsView::comparisonSidesAreSelectedApart()
{
    VersionsFixture f;
    Prompt *prompt = nullptr;
    Project *piece = pieceWithPrompt(f, &prompt);
    QStringList earlier, later;
    for (int p = 0; p < 80; ++p) {
        earlier.append(QStringLiteral("Earlier paragraph %1 in plain words.").arg(p));
        // Just paragraph 1 differs, so a copy that mixed up the sides would show in the second row
        // of the drag below.
        later.append(p == 1 ? QStringLiteral("Later paragraph 1 in other words.") : earlier.last());
    }
    f.version(piece, 1, earlier.join(QStringLiteral("\n\n")), prompt->id());
    f.version(piece, 2, later.join(QStringLiteral("\n\n")), prompt->id());
    openFromLibrary(f, piece);
    VersionsView view(f.screenContext());
    view.resize(1440, 900);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(waitForComparison(view));
    drainEvents();
    // Each side has its own selection object, which is what lets a drag on one leave the other
    // untouched.
    auto *left = view.findChild<ManuscriptTextSelection *>(QStringLiteral("comparisonEarlierSelection"));
    auto *right = view.findChild<ManuscriptTextSelection *>(QStringLiteral("comparisonLaterSelection"));
    QVERIFY(left && right);
    const QList<ManuscriptParagraphText *> leftViews = viewsOf(&view, left);
    const QList<ManuscriptParagraphText *> rightViews = viewsOf(&view, right);
    // The drag below ends in the third row, so at least three must exist by now.
    QVERIFY(leftViews.size() >= 3);

    // A drag down the earlier side from its first row to its third copies
    // the earlier text only.
    const QPoint toPoint(leftViews.at(2)->width() / 2, 4);
    const qsizetype to = leftViews.at(2)->cursorPositionAt(toPoint);
    dragBetween(leftViews.at(0), QPoint(1, 4), leftViews.at(2), toPoint);
    // The first two paragraphs are whole and the third is cut at the hit position. The second is
    // the earlier wording, with nothing from the later side.
    QCOMPARE(copied(leftViews.at(0)),
             QStringList({earlier.at(0), earlier.at(1), earlier.at(2).left(to)}).join(QStringLiteral("\n\n")));
    QVERIFY(!right->hasSelection());
    QVERIFY(windowScreenshot(&view, QSize(1440, 900), QStringLiteral("library-versions-compare-selected-1440")));

    // Select all on the later side reaches the rows not made yet.
    QVERIFY(view.findChildren<QWidget *>(QStringLiteral("comparisonRow")).size() < 80);
    QTest::keyClick(rightViews.at(0), Qt::Key_A, Qt::ControlModifier);
    // All 80 paragraphs are copied, so the text comes from the selection's own content and not
    // from the views on screen.
    QCOMPARE(copied(rightViews.at(0)), later.join(QStringLiteral("\n\n")));
}

void TestVersionsView::aDragPastTheBottomScrollsTheText()
{
    VersionsFixture f;
    Prompt *prompt = nullptr;
    Project *piece = pieceWithPrompt(f, &prompt);
    QStringList paragraphs;
    for (int p = 0; p < 60; ++p)
        paragraphs.append(QStringLiteral("Paragraph %1 of a long draft.").arg(p));
    f.version(piece, 1, paragraphs.join(QStringLiteral("\n\n")), prompt->id());
    openFromLibrary(f, piece);
    VersionsView view(f.screenContext());
    view.resize(1080, 720);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *scroll = view.findChild<QScrollArea *>(QStringLiteral("frozenScroll"));
    auto *selection = view.findChild<ManuscriptTextSelection *>(QStringLiteral("frozenDraftSelection"));
    // The frozen text, unlike the comparison, has a view for each of its 60 paragraphs from the
    // start, which the click on index 59 below depends on.
    const QList<ManuscriptParagraphText *> views = viewsOf(&view, selection);
    QCOMPARE(scroll->verticalScrollBar()->value(), 0);

    // Dragged 200 pt below the view, the text scrolls and the selection
    // reaches paragraphs that were out of sight; a shift-click extends it.
    const QPoint below(20, scroll->viewport()->height() + 200);
    // The viewport serves just to place the end point; the events still go to the first paragraph.
    dragBetween(views.at(0), QPoint(1, 4), scroll->viewport(), below);
    QVERIFY(scroll->verticalScrollBar()->value() > 0);
    const QString dragged = selection->selectedText();
    QVERIFY(dragged.startsWith(paragraphs.at(0)));
    // More than 10 breaks means at least 12 paragraphs were taken.
    QVERIFY(dragged.count(QStringLiteral("\n\n")) > 10);
    // The start of the selection stays at the beginning of paragraph 0 from the drag. Clicking at
    // the right edge of the last paragraph moves the other end to the end of the text, so the
    // whole draft is selected.
    QTest::mouseClick(views.at(59), Qt::LeftButton, Qt::ShiftModifier, QPoint(views.at(59)->width() - 1, 4));
    QCOMPARE(selection->selectedText(), paragraphs.join(QStringLiteral("\n\n")));
}

// Supplies main(), so this test builds as a program of its own. The .moc file below is needed
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestVersionsView)
#include "tst_versions_view.moc"
