/*
 * Checks how Markdown markup is styled in the editor: hidden while the caret is elsewhere, dimmed
 * in the active paragraph, with sizes, indents and raised note labels to match. The tests move the
 * caret or edit the text, then read the formats the styler has put on each block's layout, and the
 * x positions that result. Those formats lie beside the document's content, which is why styling
 * can leave text and undo history alone. Offsets count characters of the whole text, with a line
 * feed between blocks, and the helpers turn them into positions within a block.
 */
#include "composition/editor/CompositionEditorView.h"
#include "composition/editor/EditorController.h"
#include "composition/editor/ManuscriptEditorStyler.h"
#include "design/core/ManuscriptTypography.h"
#include "design/core/TextStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QGlyphRun>
#include <QTextBlock>
#include <QtTest>

using namespace scrivet;

namespace {

// An offscreen editor showing `text`, laid out at 600 points wide.
struct StyledText {
    // Declared before the view, which is constructed with a reference to it.
    EditorController controller;
    CompositionEditorView view{controller};

    explicit StyledText(const QString &text)
    {
        view.resize(600, 500);
        view.setText(text);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }

    // The block holding `offset`, laid out.
    QTextBlock blockAt(qsizetype offset) const
    {
        // Offsets in the text and positions in the document are the same here, because each block
        // ends in one line feed.
        const QTextBlock block = view.document()->findBlock(int(offset));
        // Called for its side effect: asking for the rectangle makes the document lay the block
        // out. Without it the layout might have no lines yet, and the x positions read from it
        // would mean nothing.
        view.document()->documentLayout()->blockBoundingRect(block);
        return block;
    }
    // The x of the caret before `offset` on its line.
    double xAt(qsizetype offset) const
    {
        const QTextBlock block = blockAt(offset);
        // Lines and their x positions are addressed from the start of the block, so its position
        // is subtracted in both calls. In a wrapped paragraph the result is the x on the line
        // holding the offset.
        const QTextLine line = block.layout()->lineForTextPosition(int(offset - block.position()));
        return line.cursorToX(int(offset - block.position()));
    }
    // The format the layout gives the character at `offset`, merged.
    QTextCharFormat formatAt(qsizetype offset) const
    {
        const QTextBlock block = blockAt(offset);
        const int at = int(offset - block.position());
        QTextCharFormat merged;
        // These are the layout's extra formats, not the character formats stored in the document.
        // Later ranges win over earlier ones where both set a property, and properties that none
        // of them sets stay absent.
        for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
            // Ranges are half open: one starting at 3 with length 5 covers 3 to 7.
            if (at >= range.start && at < range.start + range.length)
                merged.merge(range.format);
        }
        return merged;
    }
    bool isMarkup(qsizetype offset) const
    {
        // A missing property reads as false, so plain text counts as no markup.
        return formatAt(offset).boolProperty(ManuscriptEditorStyler::syntaxProperty);
    }
    bool isHidden(qsizetype offset) const
    {
        // Hidden markup stays in the text and is only drawn fully transparent; the near-zero width
        // is checked separately through xAt().
        return isMarkup(offset) && formatAt(offset).foreground().color().alpha() == 0;
    }
    bool isShownDimmed(qsizetype offset) const
    {
        // Colour channels are stored as integers, so 0.32 does not come back exactly; hence the
        // tolerance.
        return isMarkup(offset) && qAbs(formatAt(offset).foreground().color().alphaF() - 0.32) < 0.01;
    }
    // The lowest row with ink under the character at `offset` in a picture
    // of the viewport.
    int inkBottom(const QImage &picture, qsizetype offset) const
    {
        // The box is in logical points, while the picture may have several pixels to a point.
        // Coordinates are multiplied by the ratio for the scan, and the row found is divided by it
        // again.
        const std::optional<QRectF> box = view.rangeRect(TextRange{offset, 1});
        if (!box)
            return -1;
        int bottom = -1;
        const qreal ratio = picture.devicePixelRatio();
        for (int y = std::max(0, int(box->top() * ratio)); y < std::min(picture.height(), int(box->bottom() * ratio));
             ++y) {
            // One pixel is left off at either side, so that the edge of a neighbouring glyph is
            // not taken for this one.
            for (int x = int(box->left() * ratio) + 1; x < int(box->right() * ratio) - 1; ++x) {
                // Ink means dark and fairly opaque, which leaves out the paper and the faint
                // fringe of smoothed glyphs.
                if (qGray(picture.pixel(x, y)) < 160 && qAlpha(picture.pixel(x, y)) > 100)
                    bottom = y;
            }
        }
        return int(bottom / ratio);
    }
    // The baseline of the glyph at `offset`, from its line's top.
    double glyphY(qsizetype offset) const
    {
        const QTextBlock block = blockAt(offset);
        const QList<QGlyphRun> runs = block.layout()->glyphRuns(int(offset - block.position()), 1);
        if (runs.isEmpty() || runs.first().positions().isEmpty())
            return qQNaN();
        return runs.first().positions().first().y();
    }
};

} // namespace

class EditorStylerTest : public QObject {
    Q_OBJECT

private slots:
    void headingMarkupHidesAndShows()
    {
        StyledText editor(QStringLiteral("## Notes\n\nBody text here."));
        // Offset 15 lies in the body, which starts at 10, so the heading is not active.
        editor.view.placeCaret(15);
        // Two hashes and a space come before the text.
        const qsizetype textStart = 3;
        QVERIFY(editor.isHidden(0));
        QVERIFY(editor.isHidden(2));
        QVERIFY(!editor.isMarkup(textStart));
        // The hidden hashes and space take (almost) no room.
        QVERIFY2(editor.xAt(textStart) - editor.xAt(0) <= 1.0,
                 qPrintable(QStringLiteral("%1 %2").arg(editor.xAt(0)).arg(editor.xAt(textStart))));
        const QFont heading = editor.formatAt(textStart).font();
        QCOMPARE(heading.pixelSize(), 20);
        // Either test will do, as fonts differ in the weight they report for a heading.
        QVERIFY(heading.bold() || heading.weight() >= QFont::DemiBold);

        // Inside the heading the hashes become visible and get their width back, pushing the text
        // to the right.
        editor.view.placeCaret(4);
        QVERIFY(editor.isShownDimmed(0));
        QVERIFY(editor.isShownDimmed(2));
        QVERIFY(editor.xAt(textStart) - editor.xAt(0) > 10);

        editor.view.placeCaret(15);
        QVERIFY(editor.isHidden(0));
    }

    void notHeadings_data()
    {
        QTest::addColumn<QString>("text");
        // Markdown headings have at most six hashes, and a space must follow them.
        QTest::newRow("seven hashes") << QStringLiteral("####### Notes");
        QTest::newRow("no space") << QStringLiteral("##Notes");
    }
    void notHeadings()
    {
        QFETCH(QString, text);
        StyledText editor(text + QStringLiteral("\n\nOther."));
        // Past the two line feeds and the "O", so the caret is in the other paragraph. Markup
        // would be hidden now, if the line were taken for a heading.
        editor.view.placeCaret(text.size() + 3);
        QVERIFY(!editor.isMarkup(0));
        // The first three characters still take their full width, so nothing has been collapsed.
        QVERIFY(editor.xAt(3) - editor.xAt(0) > 10);
    }

    void activeParagraphs()
    {
        // The headings start at 0, 5, 10 and 15; each is three characters long and followed by two
        // line feeds.
        const QString text = QStringLiteral("# A\n\n# B\n\n# C\n\n# D");
        StyledText editor(text);
        // A selection over three paragraphs shows the markup of all three.
        QTextCursor cursor = editor.view.textCursor();
        cursor.setPosition(1);
        // The selection runs from inside "# A" to inside "# C", which leaves only "# D" untouched.
        cursor.setPosition(11, QTextCursor::KeepAnchor);
        editor.view.setTextCursor(cursor);
        QVERIFY(editor.isShownDimmed(0));
        QVERIFY(editor.isShownDimmed(5));
        QVERIFY(editor.isShownDimmed(10));
        QVERIFY(editor.isHidden(15));
        // Between the two line feeds: both neighbours.
        editor.view.placeCaret(4);
        QVERIFY(editor.isShownDimmed(0));
        QVERIFY(editor.isShownDimmed(5));
        QVERIFY(editor.isHidden(10));
        // Just before the separator: the earlier only; just after: the later only.
        editor.view.placeCaret(3);
        QVERIFY(editor.isShownDimmed(0));
        QVERIFY(editor.isHidden(5));
        editor.view.placeCaret(5);
        QVERIFY(editor.isHidden(0));
        QVERIFY(editor.isShownDimmed(5));
    }

    void dragKeepsMarkupStill()
    {
        StyledText editor(QStringLiteral("# A\n\n# B"));
        editor.view.placeCaret(2);
        // Showing markup widens a line and would shift the text under a moving mouse. While
        // tracking is on, the caret can move to the second heading without changing which one is
        // active.
        editor.view.styler().setTrackingMouse(true);
        editor.view.placeCaret(7);
        QVERIFY(editor.isShownDimmed(0));
        QVERIFY(editor.isHidden(5));
        editor.view.styler().setTrackingMouse(false);
        // With tracking off, the range reached by the drag is handed over, and only then do the
        // headings swap.
        editor.view.styler().updateActiveRange(TextRange{7, 0});
        QVERIFY(editor.isHidden(0));
        QVERIFY(editor.isShownDimmed(5));
    }

    void activeRangeFollowsEdits()
    {
        StyledText editor(QStringLiteral("Intro.\n\n# Title"));
        editor.view.placeCaret(12);
        // "Intro." and two line feeds take 0 to 7, so the heading starts at 8 and is 7 characters
        // long.
        QCOMPARE(editor.view.styler().activeRange(), (TextRange{8, 7}));
        // Typing before the active range moves it.
        QTextCursor elsewhere(editor.view.document());
        // A new cursor stands at the start of the document. One character there shifts the range
        // from 8 to 9 and leaves its length alone, though the editor's caret was not moved by
        // hand.
        elsewhere.insertText(QStringLiteral("x"));
        QCOMPARE(editor.view.styler().activeRange(), (TextRange{9, 7}));
    }

    void joiningParagraphsRestylesBoth()
    {
        StyledText editor(QStringLiteral("# Title\n\nbody *word*"));
        editor.view.placeCaret(9);
        // The caret is at the start of "body"; two backspaces take away both line feeds of the
        // blank line.
        QTest::keyClick(&editor.view, Qt::Key_Backspace);
        QTest::keyClick(&editor.view, Qt::Key_Backspace);
        // Offset 8 is the "o" of "body", which was plain text before the join. 23 is the size of a
        // first-level heading.
        QCOMPARE(editor.view.text(), QStringLiteral("# Titlebody *word*"));
        // One heading block now: "body" is in the heading's size.
        QCOMPARE(editor.formatAt(8).font().pixelSize(), 23);
    }

    void quote()
    {
        StyledText editor(QStringLiteral("> a *b*\n\nOther."));
        editor.view.placeCaret(12);
        QVERIFY(editor.isMarkup(0));
        QVERIFY(editor.isMarkup(1));
        QVERIFY(!editor.isMarkup(2));
        QVERIFY(editor.isMarkup(4));
        QVERIFY(editor.isMarkup(6));
        // The "b" between the asterisks; at 80 per cent, the quote's text is also a little paler
        // than the body.
        QVERIFY(editor.formatAt(5).font().italic());
        QCOMPARE(qRound(editor.formatAt(2).foreground().color().alphaF() * 100), 80);
        // The block is indented 22 points: the hidden marker takes no room,
        // so the text starts there; shown, the marker starts there.
        const double margin = editor.view.document()->documentMargin();
        QCOMPARE(qRound(editor.xAt(2) - margin), 22);
        QCOMPARE(qRound(editor.xAt(0) - margin), 22);
        editor.view.placeCaret(2);
        QCOMPARE(qRound(editor.xAt(0) - margin), 22);
        // With the caret in the quote the marker stays at 22 and takes up room, so the text moves
        // right of it.
        QVERIFY(editor.xAt(2) - margin > 24);
        // The paragraph after it is not indented.
        QCOMPARE(qRound(editor.xAt(9) - margin), 0);
    }

    void noteLabelInHeading()
    {
        const QString text = QStringLiteral("# Title[^3] more\n\nBody.");
        StyledText editor(text);
        // The caret goes to the end of "Body.", so the brackets and caret sign of the label count
        // as hidden markup while the digit stays visible.
        editor.view.placeCaret(text.size());
        const qsizetype label = text.indexOf(u'3');
        const QTextCharFormat format = editor.formatAt(label);
        // The label is smaller than the 23 of its heading but keeps the heading's weight.
        QCOMPARE(format.font().pixelSize(), 15);
        QVERIFY(format.font().bold() || format.font().weight() >= QFont::DemiBold);
        QCOMPARE(format.foreground().color(), ManuscriptEditorStyler::noteColor());
        QVERIFY(editor.isMarkup(label - 2));
        QVERIFY(editor.isMarkup(label - 1));
        QVERIFY(editor.isMarkup(label + 1));
        // Raised 0.36 × 23 = 8.28 points above the heading's baseline: the
        // label's lowest ink stands that far above the "e" before it.
        const QImage picture = editor.view.viewport()->grab().toImage();
        // Rows count downwards, so the lower ink of the "e" minus that of the digit is positive
        // when the digit is raised.
        const double raise = editor.inkBottom(picture, label - 3) - editor.inkBottom(picture, label);
        // Both rows are whole numbers: a difference of 8 or 9 passes, 7 or 10 does not.
        QVERIFY2(qAbs(raise - 8.28) <= 1.0, qPrintable(QString::number(raise)));
    }

    // A styler over a document of another size than the editor's (a
    // revision in the margin) sets its note labels from that size, given in
    // pixels or, for a fractional size, in points.
    void noteLabelFollowsTheBaseSize_data()
    {
        QTest::addColumn<double>("base");
        QTest::newRow("12.5") << 12.5;
        QTest::newRow("13") << 13.0;
        QTest::newRow("20") << 20.0;
    }

    void noteLabelFollowsTheBaseSize()
    {
        QFETCH(double, base);
        const QString text = QStringLiteral("The key stays hidden.[^4]");
        const QFont font = manuscriptNSFont(base);
        QTextDocument document;
        document.setDefaultFont(font);
        document.setPlainText(text);
        // The styler reads its text through this callback, which returns a view into `text`. The
        // string must therefore outlive the styler and stay unchanged while it is in use.
        ManuscriptEditorStyler styler(font, QColor(29, 40, 40), [&text]() -> QStringView { return text; });
        // The document is filled before the styler is attached; attaching alone must style what is
        // already there.
        styler.attach(&document);
        QCOMPARE(styler.baseSize(), base);
        const int label = int(text.indexOf(u'4'));
        QTextCharFormat format;
        // The same merge as formatAt(), done by hand because there is no editor around this
        // document.
        for (const QTextLayout::FormatRange &range : document.firstBlock().layout()->formats()) {
            if (label >= range.start && label < range.start + range.length)
                format.merge(range.format);
        }
        // The expected size drops its fraction, since pixel sizes are whole numbers.
        QCOMPARE(format.font().pixelSize(), int(ManuscriptTypography::noteSize(base)));
        QCOMPARE(format.foreground().color(), ManuscriptEditorStyler::noteColor());
    }

    void tableKeepsPipes()
    {
        StyledText editor(QStringLiteral("| a | b |\n| c | d |\n\nAfter."));
        // The caret is in "After.", outside the table, and the pipes must still be visible: they
        // are the table's drawing, not markup to hide.
        editor.view.placeCaret(25);
        QVERIFY(!editor.isMarkup(0));
        // Which of the two is set depends on the fonts of the platform, so either is enough.
        QVERIFY(editor.formatAt(2).font().fixedPitch() || editor.formatAt(2).font().styleHint() == QFont::TypeWriter);
        QCOMPARE(editor.formatAt(2).font().pixelSize(), 13);
    }

    void stylingLeavesUndoAndTextAlone()
    {
        StyledText editor(QStringLiteral("# Heading\n\nSome *emphasis* and [^1].\n\n[^1]: A note."));
        const int undoSteps = editor.view.document()->availableUndoSteps();
        // Visits the heading, the sentence with emphasis, the note definition and the heading
        // again, so markup is shown and hidden in each.
        for (const qsizetype at : {qsizetype(0), qsizetype(15), qsizetype(40), qsizetype(2)})
            editor.view.placeCaret(at);
        editor.view.styler().restyleAll();
        QCOMPARE(editor.view.document()->availableUndoSteps(), undoSteps);
        QVERIFY(!editor.view.document()->isUndoAvailable());
        QCOMPARE(editor.view.toRawText(), editor.view.text());
    }

    void workPerKeystrokeIsLocal()
    {
        QString text;
        for (int i = 0; i < 200; ++i)
            text += QStringLiteral("Paragraph %1 with *some* words.\n\n").arg(i);
        StyledText editor(text);
        // The first paragraph with its line feeds takes 32 characters, so offset 50 is in the
        // second.
        editor.view.placeCaret(50);
        // Reset so that loading the text and placing the caret are not counted.
        editor.view.styler().resetWork();
        QTest::keyClicks(&editor.view, QStringLiteral("x"));
        QVERIFY(editor.view.styler().work().paragraphs <= 2);
        // The whole text has about 6,700 characters; a key that restyled all of it would go far
        // beyond this bound.
        QVERIFY(editor.view.styler().work().characters < 100);
        // A move within the same paragraph restyles nothing.
        editor.view.styler().resetWork();
        // The typed letter left the caret at 51, so this is a real move, but within the paragraph
        // that is already active.
        editor.view.placeCaret(52);
        QCOMPARE(editor.view.styler().work().restyles, 0);
    }
};

QTEST_MAIN(EditorStylerTest)
#include "tst_editor_styler.moc"
