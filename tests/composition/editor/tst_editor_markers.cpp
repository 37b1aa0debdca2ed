/*
 * Checks the marks an editor draws beside and over a manuscript: dots and rings in the margin,
 * dots at note citations, the rescue pill, and the find bar. Tests build a shown view over one
 * fixed draft, feed it flags, findings or an index, then compare marker geometry and text with
 * positions worked out from the same view. The expected values depend on the draft's paragraph
 * numbers, note citations and word counts, so an edit to its text can break several tests at once.
 * The last slot renders a page to a picture instead of comparing details.
 */
#include "Screenshot.h"
#include "composition/editor/CompositionEditorView.h"
#include "composition/editor/EditorController.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QtTest>

using namespace scrivet;

namespace {

// Blank lines split this into paragraphs 0 to 7: title, harbor records, "Sources" heading, diary,
// quote, ledgers, then the definitions of notes 1 and 2. Note 1 is cited in paragraph 1, note 2 in
// paragraphs 3 and 5. Tests use these indexes directly.
const QString academicDraft = QStringLiteral(
    "# Tides and the Harbor Town\n\n"
    "The harbor records of the 1890s describe a town that lived by the tide tables[^1]. Merchants timed their "
    "sailings to the *spring tides*, and the harbor master kept a ledger of every vessel that waited outside "
    "the bar.\n\n"
    "## Sources\n\n"
    "Most of what survives comes from two ledgers and a diary[^2]. The diary is **uneven**, but it is the only "
    "account written from the quay itself, and it is worth noting how often it mentions the weather.\n\n"
    "> The water came up faster than any of us had reckoned, and the boats at the wall were lifted like corks.\n\n"
    "The ledgers agree with the diary on dates but not on numbers[^2], which suggests the clerk counted only the "
    "larger vessels.\n\n"
    "[^1]: Harbor Board, *Tide Tables for the Year 1894* (Portsmouth, 1893).\n\n"
    "[^2]: M. Ellery, diary, 1891\u20131897, County Archive, box 4.");

// The first number is the one printed before the summary in tool tips; the second is the note the
// finding belongs to.
EditorNoteFinding finding(int number, int note, const QString &summary, const QString &recommendation = {})
{
    // The id is derived from the summary, so it is the same in each run, and two findings with
    // equal summaries would share one id.
    return {QUuid::createUuidV5(QUuid(), summary), number, note, summary, recommendation};
}

struct Shown {
    // Must stay declared before the view, which holds on to it from construction: members are
    // built in this order and destroyed in reverse.
    EditorController controller;
    CompositionEditorView view{controller};

    explicit Shown(const QString &text, QSize size = {720, 1000})
    {
        view.resize(size);
        view.setText(text);
        view.show();
        // Marker positions come from laid-out text, so the window has to be exposed before they
        // are refreshed. QVERIFY returns only from this constructor; on failure the test is marked
        // failed, but its body still runs.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.refreshMarkers();
    }
    // The top of a paragraph's first line, in the editor's coordinates.
    int top(int paragraph) const
    {
        // Dereferenced unchecked, so the paragraph must exist in the draft.
        const TextRange chunk = *view.paragraphTable().chunk(paragraph);
        // A zero-length range yields the caret's rectangle at the paragraph start. Adding the
        // viewport's y turns viewport coordinates into those of the editor, where the margin
        // markers sit.
        return int(std::round(view.rangeRect(TextRange{chunk.location, 0})->top())) + view.viewport()->y();
    }
};

} // namespace

class EditorMarkersTest : public QObject {
    Q_OBJECT

private slots:
    void flaggedAndFindingMarkersInTheMargin()
    {
        Shown editor(academicDraft);
        // Paragraph 7 defines note 2; paragraph 1 is also flagged.
        editor.view.setFlaggedParagraphs({1, 7});
        // Both findings belong to note 2, so they share one ring at its definition in paragraph 7.
        editor.view.setNoteFindings({finding(3, 2, QStringLiteral("The diary is cited for numbers it lacks")),
                                     finding(5, 2, QStringLiteral("Give the box's folder"))});
        QCOMPARE(editor.view.flaggedMarkers().size(), 2);
        QCOMPARE(editor.view.noteDefinitionMarkers().size(), 1);
        QWidget *ring = editor.view.noteDefinitionMarkers().first();
        // Paragraph 7 carries a dot and a ring. The dot takes the place 3 below the line's top,
        // and the ring is stacked 11 further down, at top + 14.
        QCOMPARE(ring->pos(), QPoint(5, editor.top(7) + 3 + 11));
        QWidget *flaggedDot = nullptr;
        // Found by its height, so the test does not depend on the order of the list.
        for (QWidget *dot : editor.view.flaggedMarkers()) {
            if (dot->y() == editor.top(7) + 3)
                flaggedDot = dot;
        }
        QVERIFY(flaggedDot);
        QCOMPARE(flaggedDot->x(), 5);
        QCOMPARE(flaggedDot->toolTip(), QStringLiteral("Pinned in Critique"));
        // Unflagging one removes its dot; the other stays where it was.
        const QPoint kept = flaggedDot->pos();
        // The call replaces the whole set of flags; it does not toggle paragraph 7.
        editor.view.setFlaggedParagraphs({7});
        QCOMPARE(editor.view.flaggedMarkers().size(), 1);
        QCOMPARE(editor.view.flaggedMarkers().first()->pos(), kept);
    }

    void citationDots()
    {
        Shown editor(academicDraft);
        // The findings arrive out of note order; the markers group them by note.
        editor.view.setNoteFindings({finding(3, 2, QStringLiteral("Thin source")),
                                     finding(5, 2, QStringLiteral("Page missing")),
                                     finding(1, 1, QStringLiteral("Date unclear"))});
        // Note 2 is cited twice, note 1 once.
        QCOMPARE(editor.view.noteCitationMarkers().size(), 3);
        // The tool tip gathers all findings of the note, each led by its own number, so it reads 3
        // and 5 rather than 1 and 2.
        const QString summary = QStringLiteral("Note 2 \u2014 Critique:\n3. Thin source\n5. Page missing");
        int withSummary = 0;
        for (QWidget *dot : editor.view.noteCitationMarkers()) {
            // The dot lies over the text, so it must let the mouse through to the label beneath,
            // which supplies the tool tip.
            QVERIFY(dot->testAttribute(Qt::WA_TransparentForMouseEvents));
            const QPoint middle = dot->geometry().center();
            // The label under the dot's lower left answers the tool tip.
            if (editor.view.noteToolTipAt(middle + QPoint(-2, 3)) == summary)
                ++withSummary;
        }
        // Two of the three dots sit on citations of note 2; the third belongs to note 1 and
        // answers with another summary.
        QCOMPARE(withSummary, 2);
        // The labels are underlined through the controller.
        QCOMPARE(editor.controller.noteMarks().size(), size_t(3));
        // A note cited but not defined: dots and no ring.
        editor.view.setText(QString(academicDraft).remove(academicDraft.indexOf(QStringLiteral("\n\n[^2]:")), 1000));
        // The cut starts at the blank line before the definition of note 2, and its 1000
        // characters run past the end, where QString stops. Both citations of note 2 remain, and
        // the findings outlive the new text, so the count is still three.
        QCOMPARE(editor.view.noteCitationMarkers().size(), 3);
        QCOMPARE(editor.view.noteDefinitionMarkers().size(), 1);
        QCOMPARE(static_cast<NoteFindingMarker *>(editor.view.noteDefinitionMarkers().first())->note(), 1);
    }

    void findingDetail()
    {
        Shown editor(academicDraft);
        NoteFindingMarker marker;
        marker.setContent(2,
                          {finding(3, 2, QStringLiteral("Thin source"), QStringLiteral("Add the folder.")),
                           finding(5, 2, QStringLiteral("Page missing"))});
        // Recommendations are left out of the tool tip; they appear only in the detail.
        QCOMPARE(marker.toolTip(), QStringLiteral("Note 2 \u2014 Critique:\n3. Thin source\n5. Page missing"));
        // The caller owns the returned widget, hence the unique_ptr.
        std::unique_ptr<QWidget> detail(marker.makeDetail());
        QStringList texts;
        // The labels come in the order of the widget tree, so the comparison below also checks the
        // order in which they are shown.
        for (QLabel *label : detail->findChildren<QLabel *>())
            texts << label->text();
        // An empty recommendation shows only the numbered summary.
        QCOMPARE(texts,
                 (QStringList{QStringLiteral("NOTE 2"), QStringLiteral("3. Thin source"),
                              QStringLiteral("Add the folder."), QStringLiteral("5. Page missing")}));
        QCOMPARE(detail->width(), 300);
    }

    void rescuePill()
    {
        Shown editor(academicDraft);
        QSignalSpy talk(&editor.view, &CompositionEditorView::rescueTalkRequested);
        QSignalSpy material(&editor.view, &CompositionEditorView::rescueMaterialRequested);
        editor.view.setRescueParagraphIndex(0);
        QVERIFY(editor.view.rescueMarker());
        // The first paragraph is less than 34 points from the top: the pill sits at 0.
        QCOMPARE(editor.view.rescueMarker()->y(), 0);
        // Later ones sit in the blank line above their paragraph, covering
        // neither the paragraph nor the last line of the one before.
        for (int index : {1, 2, 3, 7}) {
            editor.view.setRescueParagraphIndex(index);
            const QRect pill = editor.view.rescueMarker()->geometry();
            QCOMPARE(pill.x(), 8);
            // The end of a chunk may lie beyond its visible text, so the loop below walks back
            // over white space to just after the last printed character.
            qsizetype before = editor.view.paragraphTable().chunk(index - 1)->end();
            while (academicDraft.at(before - 1).isSpace())
                --before;
            // Measured at that last character, the rectangle belongs to the final wrapped line,
            // not to the paragraph's first.
            const QRectF lastLineBefore = *editor.view.rangeRect(TextRange{before, 0});
            QVERIFY2(
                pill.top() >= lastLineBefore.bottom() - 1,
                qPrintable(QStringLiteral("¶%1: %2 above %3").arg(index).arg(pill.top()).arg(lastLineBefore.bottom())));
            // top() adds the viewport's y; it is taken off again because the pill's geometry is
            // compared in the viewport's coordinates.
            QVERIFY2(
                pill.bottom() <= editor.top(index) - editor.view.viewport()->y(),
                qPrintable(QStringLiteral("¶%1: %2 below %3").arg(index).arg(pill.bottom()).arg(editor.top(index))));
        }
        RescueGutterMarker *pill = editor.view.rescueMarker();
        // The pill holds two actions. A click 30 points in from its right edge lands on the
        // material one and must not set off the talk one too.
        QTest::mouseClick(pill, Qt::LeftButton, {}, QPoint(pill->width() - 30, pill->height() / 2));
        QCOMPARE(material.count(), 1);
        QCOMPARE(talk.count(), 0);
        // No paragraph has index 99, so the pill is removed instead of keeping its last place.
        editor.view.setRescueParagraphIndex(99);
        QVERIFY(!editor.view.rescueMarker());
    }

    void notPlacedWithoutWidth()
    {
        EditorController controller;
        CompositionEditorView view(controller);
        // Built without Shown, which would give the view a size and show it. With no width there
        // is no margin to place dots in, so none are made.
        view.resize(0, 0);
        view.setText(academicDraft);
        view.setFlaggedParagraphs({1});
        QVERIFY(view.flaggedMarkers().isEmpty());
    }

    void findBar()
    {
        Shown editor(academicDraft);
        QTest::keyClick(&editor.view, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(editor.view.findBar()->isVisible());
        // The letters arrive one at a time and the search follows each; it must still end on the
        // first "diary", not step on to a later match with every letter.
        QTest::keyClicks(editor.view.findBar()->field(), QStringLiteral("diary"));
        const qsizetype first = academicDraft.indexOf(QStringLiteral("diary"));
        QCOMPARE(editor.view.textCursor().selectionStart(), first);
        // "diary" stands twice in paragraph 3 and once each in paragraphs 5 and 7.
        QCOMPARE(editor.view.findBar()->countText(), QStringLiteral("1 of 4"));
        editor.view.findBar()->findNext();
        QCOMPARE(editor.view.findBar()->countText(), QStringLiteral("2 of 4"));
        // Return in the field finds the next one and never reaches the
        // editor, where it would replace the match with a line break.
        QTest::keyClick(editor.view.findBar()->field(), Qt::Key_Return);
        QCOMPARE(editor.view.findBar()->countText(), QStringLiteral("3 of 4"));
        QTest::keyClick(editor.view.findBar()->field(), Qt::Key_Enter);
        QCOMPARE(editor.view.findBar()->countText(), QStringLiteral("4 of 4"));
        // Shift turns the direction round: from the fourth match back to the third.
        QTest::keyClick(editor.view.findBar()->field(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(editor.view.findBar()->countText(), QStringLiteral("3 of 4"));
        // Finding changes neither the text nor its undo history.
        QCOMPARE(editor.view.toRawText(), academicDraft);
        QVERIFY(!editor.view.document()->isUndoAvailable());
        QTest::keyClick(editor.view.findBar()->field(), Qt::Key_Escape);
        QVERIFY(!editor.view.findBar()->isVisible());
    }

    // The academic draft with its markers, a highlight and the find bar, for looking at.
    void picture()
    {
        // On the room's paper, as the editor pane shows it.
        QWidget page;
        page.setAutoFillBackground(true);
        QPalette paper = page.palette();
        paper.setColor(QPalette::Window, QColor(252, 250, 245));
        page.setPalette(paper);
        page.resize(760, 720);
        Shown editor(academicDraft, {760, 720});
        // The page becomes the parent of a view that is still a member of `editor`. As `editor` is
        // declared after `page`, it is destroyed first and the view leaves the page's children; in
        // the other order the page would delete a member.
        editor.view.setParent(&page);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        editor.view.setFlaggedParagraphs({3});
        editor.view.setNoteFindings({finding(3, 2, QStringLiteral("The diary is cited for numbers it lacks"),
                                             QStringLiteral("Cite the ledger for the counts.")),
                                     finding(1, 1, QStringLiteral("Give the table's page"))});
        editor.view.setRescueParagraphIndex(5);
        const QString quote = QStringLiteral("worth noting");
        // The range is given in offsets of the raw text; the quote is 12 characters long.
        editor.controller.setHighlight(TextRange{academicDraft.indexOf(quote), quote.size()});
        editor.controller.applyHighlightAttributes();
        editor.view.placeCaret(academicDraft.indexOf(QStringLiteral("Sources")));
        editor.view.showFindBar();
        QTest::keyClicks(editor.view.findBar()->field(), QStringLiteral("ledger"));
        // Typing in the find field moved the selection to a match. Putting the caret back makes
        // the "Sources" heading the active paragraph in the picture.
        editor.view.placeCaret(academicDraft.indexOf(QStringLiteral("Sources")));
        // Lets pending layout and paint events run before the page is captured.
        QCoreApplication::processEvents();
        test::screenshot(&page, QStringLiteral("composition-editor-academic"));
        QVERIFY(editor.view.rescueMarker()->isVisible());
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included below, or its
// meta-object would be undefined at link time.
QTEST_MAIN(EditorMarkersTest)
#include "tst_editor_markers.moc"
