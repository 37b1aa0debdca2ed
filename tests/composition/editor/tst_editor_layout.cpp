#include "Screenshot.h"
#include "composition/editor/CompositionEditorView.h"
#include "composition/editor/EditorController.h"
#include "composition/editor/ManuscriptDocumentLayout.h"
#include "design/ScrivetFonts.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QWheelEvent>
#include <QtTest>

using namespace scrivet;

namespace {

const QString longQuote =
    QStringLiteral("> The harbour was quiet that morning, and the boats waited at their ropes while the tide turned "
                   "under them; nobody spoke of the letter, though everyone had read it twice, and the kettle in the "
                   "harbourmaster's hut boiled dry before anyone thought to take it off the stove.");

QString draftWithQuote()
{
    return QStringLiteral("An opening paragraph that stands before the quotation, long enough to wrap once or "
                          "twice in a narrow editor.\n\n") +
        longQuote + QStringLiteral("\n\nA closing paragraph after it, not indented at all.");
}

// A long draft of plain paragraphs, for scrolling.
QString longDraft()
{
    QStringList paragraphs;
    for (int i = 0; i < 120; ++i)
        paragraphs.append(QStringLiteral("Paragraph %1 of the draft, with a few words to fill its line.").arg(i));
    return paragraphs.join(QStringLiteral("\n\n"));
}

struct LaidOut {
    EditorController controller;
    CompositionEditorView view{controller};

    explicit LaidOut(const QString &text, QSize size = QSize(420, 360))
    {
        view.resize(size);
        view.setText(text);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }

    QTextBlock blockAt(qsizetype offset) const
    {
        const QTextBlock block = view.document()->findBlock(int(offset));
        view.document()->documentLayout()->blockBoundingRect(block);
        return block;
    }
    // Every line's left edge past the document margin, for the block at `offset`.
    QList<int> lineIndents(qsizetype offset) const
    {
        const QTextBlock block = blockAt(offset);
        const double margin = view.document()->documentMargin();
        QList<int> indents;
        for (int i = 0; i < block.layout()->lineCount(); ++i)
            indents.append(qRound(block.layout()->lineAt(i).x() - margin));
        return indents;
    }
    // Where the text shows on screen: the top of the first line of the block
    // holding `offset`, in viewport coordinates.
    int topOnScreen(qsizetype offset) const
    {
        QTextCursor cursor(view.document());
        cursor.setPosition(int(offset));
        return view.cursorRect(cursor).top();
    }
};

bool allEqual(const QList<int> &values, int expected)
{
    return std::all_of(values.begin(), values.end(), [expected](int value) { return value == expected; });
}

void wheel(QWidget *target, QPoint pixels, QPoint angle)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(target, &event);
}

} // namespace

class EditorLayoutTest : public QObject {
    Q_OBJECT

private slots:
    // The editor's own faces, not whatever the machine has.
    void initTestCase() { scrivet::ScrivetFonts::registerApplicationFonts(); }

    void quoteIndentsEveryLine()
    {
        LaidOut editor(draftWithQuote());
        const QString text = editor.view.text();
        const qsizetype quote = text.indexOf(u'>');
        const qsizetype closing = text.indexOf(QStringLiteral("A closing"));
        editor.view.placeCaret(closing);

        const QList<int> quoted = editor.lineIndents(quote);
        QVERIFY2(quoted.size() >= 3, "the quote wraps");
        QVERIFY2(allEqual(quoted, 22),
                 qPrintable(QString::number(quoted.first()) + u'…' + QString::number(quoted.last())));
        QVERIFY(allEqual(editor.lineIndents(0), 0));
        QVERIFY(allEqual(editor.lineIndents(closing), 0));
        // The wrapped lines are 22 points narrower than the page's.
        const QTextBlock block = editor.blockAt(quote);
        const QTextBlock plain = editor.blockAt(0);
        QCOMPARE(qRound(plain.layout()->lineAt(0).width() - block.layout()->lineAt(0).width()), 22);

        // With the caret in it the marker shows, and the lines keep the indent.
        editor.view.placeCaret(quote + 5);
        QVERIFY(allEqual(editor.lineIndents(quote), 22));
        scrivet::test::screenshot(&editor.view, QStringLiteral("composition-editor-wrapped-quote-active"));
        editor.view.placeCaret(closing);
        scrivet::test::screenshot(&editor.view, QStringLiteral("composition-editor-wrapped-quote"));
        // A selection over wrapped quote lines is painted from the indent.
        QTextCursor selection(editor.view.document());
        selection.setPosition(int(text.indexOf(QStringLiteral("boats"))));
        selection.setPosition(int(text.indexOf(QStringLiteral("letter"))), QTextCursor::KeepAnchor);
        editor.view.setTextCursor(selection);
        scrivet::test::screenshot(&editor.view, QStringLiteral("composition-editor-wrapped-quote-selected"));
    }

    void quoteIndentFollowsEdits()
    {
        LaidOut editor(QStringLiteral("A plain paragraph that will become a quote once it is marked, long enough to "
                                      "wrap over two lines or more.\n\nAfter."));
        QVERIFY(allEqual(editor.lineIndents(0), 0));
        editor.view.placeCaret(0);
        QTest::keyClicks(&editor.view, QStringLiteral("> "));
        QVERIFY(allEqual(editor.lineIndents(0), 22));
        QVERIFY(allEqual(editor.lineIndents(editor.view.text().indexOf(QStringLiteral("After"))), 0));
        QTest::keyClick(&editor.view, Qt::Key_Backspace);
        QTest::keyClick(&editor.view, Qt::Key_Backspace);
        QVERIFY(allEqual(editor.lineIndents(0), 0));
        // Undo brings the quote back, indent and all.
        editor.view.undo();
        QVERIFY(editor.view.text().startsWith(u'>'));
        QVERIFY(allEqual(editor.lineIndents(0), 22));
    }

    void quoteOverSeveralLinesIndentsEach()
    {
        LaidOut editor(QStringLiteral("> The first line of the quote.\n> And its second line.\n\nAfter."));
        const qsizetype second = editor.view.text().indexOf(QStringLiteral("> And"));
        QVERIFY(allEqual(editor.lineIndents(0), 22));
        QVERIFY(allEqual(editor.lineIndents(second), 22));
        QVERIFY(allEqual(editor.lineIndents(editor.view.text().indexOf(QStringLiteral("After"))), 0));
    }

    void clicksLandOnIndentedText()
    {
        LaidOut editor(draftWithQuote());
        const QString text = editor.view.text();
        const qsizetype word = text.indexOf(QStringLiteral("nobody"));
        editor.view.placeCaret(0);
        const QRectF box = *editor.view.rangeRect(TextRange{word, 6});
        QTest::mouseClick(editor.view.viewport(), Qt::LeftButton, {},
                          box.center().toPoint() - QPoint(int(box.width() / 2) - 1, 0));
        QCOMPARE(editor.view.textCursor().position(), int(word));
    }

    void wheelScrollsByPixels()
    {
        LaidOut editor(longDraft());
        QScrollBar *bar = editor.view.verticalScrollBar();
        QVERIFY(bar->maximum() > 1000);
        const int before = editor.topOnScreen(0);
        // The scroll bar's step: a line of the editor's font.
        const int lineSpacing = bar->singleStep();
        QVERIFY(lineSpacing >= 16);
        // A fine wheel's fifth of a notch scrolls the text by that share of
        // three lines, in pixels: part of a line.
        wheel(editor.view.viewport(), QPoint(), QPoint(0, -24));
        const int step = bar->value();
        QVERIFY(qAbs(step - 3 * lineSpacing / 5.0) <= 1);
        QVERIFY(step % lineSpacing != 0);
        QCOMPARE(editor.topOnScreen(0), before - step);
        // A mouse wheel's notch moves it by three lines' worth of pixels,
        // wherever the top line stands.
        wheel(editor.view.viewport(), QPoint(), QPoint(0, -120));
        QCOMPARE(bar->value(), step + 3 * lineSpacing);
        QCOMPARE(editor.topOnScreen(0), before - step - 3 * lineSpacing);
    }

    void scrollingToARangeIsExact()
    {
        LaidOut editor(longDraft());
        const QString text = editor.view.text();
        const qsizetype target = text.indexOf(QStringLiteral("Paragraph 60 "));
        editor.controller.scrollToRange(TextRange{target, 9});
        QCOMPARE(editor.topOnScreen(target), EditorController::scrollTopMargin);
        // Page Down moves the caret and the view down by about a screen.
        editor.view.placeCaret(target);
        const int before = editor.view.verticalScrollBar()->value();
        QTest::keyClick(&editor.view, Qt::Key_PageDown);
        const int moved = editor.view.verticalScrollBar()->value() - before;
        QVERIFY(moved > editor.view.viewport()->height() / 2);
        QVERIFY(moved <= editor.view.viewport()->height());
        QVERIFY(editor.view.viewport()->rect().contains(editor.view.cursorRect().center()));
    }

    // The keys that go to the draft's start show its very top, the margin
    // above the first line included; those that go to its end show the
    // margin below the last line.
    void goingToAnEndShowsItsMargin_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<bool>("toTheTop");
        QTest::newRow("to the start") << QKeySequence(QStringLiteral("Ctrl+Home")) << true;
        QTest::newRow("selecting to the start") << QKeySequence(QStringLiteral("Ctrl+Shift+Home")) << true;
        QTest::newRow("to the end") << QKeySequence(QStringLiteral("Ctrl+End")) << false;
        QTest::newRow("selecting to the end") << QKeySequence(QStringLiteral("Ctrl+Shift+End")) << false;
    }

    void goingToAnEndShowsItsMargin()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(bool, toTheTop);
        LaidOut editor(QStringLiteral("## A heading\n\n") + longDraft());
        QScrollBar *bar = editor.view.verticalScrollBar();
        const qsizetype middle = editor.view.text().indexOf(QStringLiteral("Paragraph 60 "));
        editor.controller.scrollToRange(TextRange{middle, 9});
        editor.view.placeCaret(middle);
        QCoreApplication::processEvents();
        QTest::keySequence(&editor.view, keys);
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), toTheTop ? bar->minimum() : bar->maximum());
        if (toTheTop)
            QCOMPARE(editor.topOnScreen(0), int(editor.view.document()->documentMargin()));
        if (keys == QKeySequence(QStringLiteral("Ctrl+Home")))
            scrivet::test::screenshot(&editor.view, QStringLiteral("composition-editor-start"));
    }

    // A draft given to the editor while its view is still a line high (as
    // the room is being shown) opens at its very top once the view has its
    // size: keeping the caret in the small view does not hide the margin.
    void aDraftGivenToASmallViewOpensAtItsTop()
    {
        EditorController controller;
        CompositionEditorView view(controller);
        view.resize(420, 24);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setText(QStringLiteral("## A heading\n\n") + longDraft());
        view.resize(420, 360);
        QCoreApplication::processEvents();
        QCOMPARE(view.verticalScrollBar()->value(), 0);
    }

    void refiningEstimatesKeepsTheViewStill()
    {
        // A long draft's blocks start with estimated heights; those far from
        // the view are laid out later, and the text in view does not move.
        LaidOut editor(longDraft() + QStringLiteral("\n\n") + longQuote + QStringLiteral("\n\n") + longDraft());
        ManuscriptDocumentLayout &layout = editor.view.documentLayout();
        QVERIFY(layout.hasEstimates());
        const qsizetype target =
            editor.view.text().indexOf(QStringLiteral("Paragraph 30 "), editor.view.text().indexOf(u'>'));
        editor.controller.scrollToRange(TextRange{target, 9});
        QCoreApplication::processEvents();
        const int before = editor.topOnScreen(target);
        QCOMPARE(before, EditorController::scrollTopMargin);
        layout.layoutPending();
        QCoreApplication::processEvents();
        QVERIFY(!layout.hasEstimates());
        QCOMPARE(editor.topOnScreen(target), before);
        // The quote far above was laid out with its indent.
        QVERIFY(allEqual(editor.lineIndents(editor.view.text().indexOf(u'>')), 22));
    }

    void typingLaysOutOnlyItsBlock()
    {
        LaidOut editor(longDraft());
        const QString text = editor.view.text();
        const qsizetype target = text.indexOf(QStringLiteral("Paragraph 60 "));
        editor.view.placeCaret(target);
        const QRectF last = editor.view.documentLayout().blockBoundingRect(editor.view.document()->lastBlock());
        // Typing enough to wrap the paragraph moves the blocks below it down
        // by the new line, and the document grows by it.
        QTest::keyClicks(&editor.view, QString(60, u'w'));
        const QRectF moved = editor.view.documentLayout().blockBoundingRect(editor.view.document()->lastBlock());
        const double added = moved.top() - last.top();
        QVERIFY(added > 10);
        QCOMPARE(editor.view.documentLayout().documentSize().height(),
                 moved.bottom() + editor.view.document()->documentMargin());
        // The block at any height is the one whose box holds it.
        for (QTextBlock block = editor.view.document()->begin(); block.isValid(); block = block.next()) {
            const QRectF box = editor.view.documentLayout().blockBoundingRect(block);
            if (box.height() > 0)
                QCOMPARE(editor.view.documentLayout().blockAt(box.center().y()).blockNumber(), block.blockNumber());
        }
    }

    void typingAtTheEndKeepsTheCaretInView()
    {
        // The writer goes to the end of a long draft and types on, opening
        // new paragraphs: the caret stays on screen after every key.
        LaidOut editor(longDraft() + QStringLiteral("\n\n") + longQuote);
        const QRect screen = editor.view.viewport()->rect();
        QTest::keyClick(&editor.view, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QVERIFY(screen.contains(editor.view.cursorRect().center()));
        for (const QString &keys : {QStringLiteral("and more"), QStringLiteral("\r"), QStringLiteral("\r"),
                                    QStringLiteral("A new last paragraph."), QStringLiteral("\r")}) {
            if (keys == QStringLiteral("\r"))
                QTest::keyClick(&editor.view, Qt::Key_Return);
            else
                QTest::keyClicks(&editor.view, keys);
            QCoreApplication::processEvents();
            QVERIFY2(screen.contains(editor.view.cursorRect().center()), qPrintable(keys));
        }
    }

    void resizingKeepsTheTextInView_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("laidOutFirst");
        QTest::newRow("narrower, all laid out") << 300 << true;
        QTest::newRow("wider, all laid out") << 640 << true;
        QTest::newRow("narrower, while estimated") << 300 << false;
    }

    void resizingKeepsTheTextInView()
    {
        // A new width lays the draft out again: the text the writer was
        // reading stays where it was on screen, the caret with it.
        QFETCH(int, width);
        QFETCH(bool, laidOutFirst);
        LaidOut editor(longDraft() + QStringLiteral("\n\n") + longDraft());
        ManuscriptDocumentLayout &layout = editor.view.documentLayout();
        if (laidOutFirst)
            layout.layoutPending();
        const qsizetype target = editor.view.text().indexOf(QStringLiteral("Paragraph 90 "));
        editor.controller.scrollToRange(TextRange{target, 9});
        editor.view.placeCaret(target);
        QCoreApplication::processEvents();
        QCOMPARE(editor.topOnScreen(target), EditorController::scrollTopMargin);
        // The text on the view's top line, and where that line stands.
        const int topText = editor.view.cursorForPosition(QPoint(2, 2)).position();
        const int topLine = editor.topOnScreen(topText);
        const int lineSpacing = editor.view.verticalScrollBar()->singleStep();
        editor.view.resize(width, editor.view.height());
        QCoreApplication::processEvents();
        QCOMPARE(editor.topOnScreen(topText), topLine);
        QVERIFY(qAbs(editor.topOnScreen(target) - EditorController::scrollTopMargin) < lineSpacing);
        layout.layoutPending();
        QCoreApplication::processEvents();
        QCOMPARE(editor.topOnScreen(topText), topLine);
        QVERIFY(editor.view.viewport()->rect().contains(editor.view.cursorRect().center()));
    }
};

QTEST_MAIN(EditorLayoutTest)
#include "tst_editor_layout.moc"
