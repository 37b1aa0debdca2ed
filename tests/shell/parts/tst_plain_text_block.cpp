// The plain text block on its own: selecting with the mouse and the
// keys across paragraphs and across the runs a long text is cut into,
// copying, selecting all, its height, and a long text laid out only where it is seen.

#include "Screenshot.h"
#include "ThreadPoolHold.h"
#include "design/ScrivetFonts.h"
#include "shell/parts/PlainTextBlock.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

namespace ScrivetFonts = scrivet::ScrivetFonts;
using scrivet::PlainTextBlock;

namespace {

QFont textBlockTestFont()
{
    QFont font(QString::fromLatin1(ScrivetFonts::pontanoSans));
    font.setPointSizeF(12.5);
    return font;
}

// A text of at least `size` characters in paragraphs of varied lengths.
QString longTextBlockProse(qsizetype size)
{
    QString text;
    for (int i = 0; text.size() < size; ++i)
        text += QStringLiteral("Paragraph %1: the tide came in over the stones. ").arg(i).repeated(1 + i % 7) +
            (i % 5 ? QStringLiteral("\n") : QStringLiteral("\n\n"));
    return text;
}

// A text of at least `size` characters in one paragraph, its sentences
// numbered so that any long stretch of it is found once.
QString oneParagraphProse(qsizetype size)
{
    QString text;
    for (int i = 0; text.size() < size; ++i)
        text += QStringLiteral("Sentence %1 of the tide coming in over the stones. ").arg(i);
    return text;
}

void sendMouse(QWidget *widget, QEvent::Type type, QPointF point, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, point, widget->mapToGlobal(point), Qt::LeftButton, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

// Presses at `from`, drags to `to` and lets go there.
void dragOver(QWidget *widget, QPointF from, QPointF to)
{
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseMove, to, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Gives `block` a long text, waits for its measure at 320 px and shows it
// at that width and height.
bool showMeasured(PlainTextBlock &block, const QString &text)
{
    block.setText(text);
    QSignalSpy measured(&block, &PlainTextBlock::measured);
    block.heightForWidth(320);
    if (!measured.wait())
        return false;
    block.resize(320, block.heightForWidth(320));
    block.show();
    return QTest::qWaitForWindowExposed(&block);
}

QString copied(PlainTextBlock *block)
{
    QApplication::clipboard()->clear();
    QTest::keyClick(block, Qt::Key_C, Qt::ControlModifier);
    return QApplication::clipboard()->text();
}

} // namespace

class TestPlainTextBlock : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ScrivetFonts::registerApplicationFonts(); }

    // A long text is measured on the application's own pool: with every
    // thread of Qt's global pool busy (as while a paint's fills are split
    // across it), the measure still lands.
    void measuresBesideABusyGlobalPool()
    {
        scrivet::test::ThreadPoolHold fills(QThreadPool::globalInstance());
        PlainTextBlock block(textBlockTestFont(), Qt::black, 3, true);
        block.setText(longTextBlockProse(3 * PlainTextBlock::measureAsideFrom));
        QSignalSpy measured(&block, &PlainTextBlock::measured);
        block.heightForWidth(320);
        QVERIFY(measured.wait(30000));
    }

    // A drag from the first line to the right of the second paragraph's line
    // takes both paragraphs, the break between them as a line break; a drag
    // over the whole block takes the whole text; a click alone takes nothing.
    void dragsSelectAcrossParagraphs()
    {
        const QString text = QStringLiteral("First line.\nSecond line here.\nThird.");
        PlainTextBlock block(textBlockTestFont(), Qt::black, 3, true, 4);
        block.setText(text);
        block.resize(400, block.heightForWidth(400));
        block.show();
        QVERIFY(QTest::qWaitForWindowExposed(&block));
        const double line = (block.height() - 4) / 3.0;

        dragOver(&block, QPointF(0, 4 + line / 2), QPointF(399, 4 + line * 1.5));
        QCOMPARE(block.selectedText(), QStringLiteral("First line.\nSecond line here."));
        scrivet::test::closeUp(&block, QStringLiteral("composition-text-block-selection"), 2);
        QCOMPARE(copied(&block), QStringLiteral("First line.\nSecond line here."));

        // Backwards, from the end to the top-left corner.
        dragOver(&block, QPointF(399, block.height() - 1), QPointF(0, 0));
        QCOMPARE(copied(&block), text);

        dragOver(&block, QPointF(30, 4 + line / 2), QPointF(30, 4 + line / 2));
        QVERIFY(block.selectedText().isEmpty());
        QCOMPARE(copied(&block), QString());

        QTest::keyClick(&block, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(block.selectedText(), text);

        // The window's Edit menu calls the focused widget's slots by name.
        block.setText(QStringLiteral("Other."));
        QVERIFY(QMetaObject::invokeMethod(&block, "selectAll"));
        QApplication::clipboard()->clear();
        QVERIFY(QMetaObject::invokeMethod(&block, "copy"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Other."));
    }

    // A block that is not selectable leaves the mouse to what is under it.
    void anUnselectableBlockTakesNoSelection()
    {
        PlainTextBlock block(textBlockTestFont(), Qt::black, 3, false);
        block.setText(QStringLiteral("One.\nTwo."));
        block.resize(300, block.heightForWidth(300));
        block.show();
        QVERIFY(QTest::qWaitForWindowExposed(&block));
        dragOver(&block, QPointF(0, 0), QPointF(299, block.height() - 1));
        QVERIFY(block.selectedText().isEmpty());
        QTest::keySequence(&block, QKeySequence(QStringLiteral("Shift+Right, Shift+Down, Ctrl+Shift+End")));
        QVERIFY(block.selectedText().isEmpty());
    }

    // After a click, Shift with the arrows, Home and End moves the caret and
    // keeps the anchor at the click: by characters and across the line break
    // between paragraphs, by lines keeping to the column it started in, to
    // the line's ends, and to the text's ends.
    void keysExtendTheSelection_data()
    {
        QTest::addColumn<bool>("clickAtEndOfFirst");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("selected");
        const auto row = [](const char *name, bool atEnd, const char *keys, const char *selected) {
            QTest::newRow(name) << atEnd << QKeySequence(QString::fromLatin1(keys)) << QString::fromLatin1(selected);
        };
        row("characters forward", false, "Shift+Right, Shift+Right, Shift+Right", "Sho");
        row("back over the break", false, "Shift+Left, Shift+Left", ".\n");
        row("there and back", false, "Shift+Right, Shift+Right, Shift+Left", "S");
        row("to the line's end", false, "Shift+End", "Short.");
        row("to the line's start", true, "Shift+Home", "Line one is long.");
        row("a line down", false, "Shift+Down", "Short.\n");
        row("a line up", false, "Shift+Up", "Line one is long.\n");
        row("down from the last line", false, "Shift+Down, Shift+Down", "Short.\nLine one is long.");
        row("up from the first line", true, "Shift+Up", "Line one is long.");
        row("down keeps its column", true, "Shift+Down, Shift+Down", "\nShort.\nLine one is long.");
        row("to the text's end", false, "Ctrl+Shift+End", "Short.\nLine one is long.");
        row("to the text's start", true, "Ctrl+Shift+Home", "Line one is long.");
    }

    void keysExtendTheSelection()
    {
        QFETCH(bool, clickAtEndOfFirst);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, selected);
        PlainTextBlock block(textBlockTestFont(), Qt::black, 3, true, 4);
        block.setText(QStringLiteral("Line one is long.\nShort.\nLine one is long."));
        block.resize(400, block.heightForWidth(400));
        block.show();
        QVERIFY(QTest::qWaitForWindowExposed(&block));
        const double line = (block.height() - 4) / 3.0;
        const QPointF click = clickAtEndOfFirst ? QPointF(399, 4 + line / 2) : QPointF(0, 4 + line * 1.5);
        sendMouse(&block, QEvent::MouseButtonPress, click, Qt::LeftButton);
        sendMouse(&block, QEvent::MouseButtonRelease, click, Qt::NoButton);

        QTest::keySequence(&block, keys);
        QCOMPARE(block.selectedText(), selected);
        QCOMPARE(copied(&block), selected);
        if (QByteArray(QTest::currentDataTag()) == "down keeps its column")
            scrivet::test::closeUp(&block, QStringLiteral("composition-text-block-key-selection"), 2);
    }

    // In a long text cut into runs, the keys cross from one run into the
    // next and back: down from a run's last line lands on the next run's
    // first, left from a run's start takes the break before it.
    void keysExtendTheSelectionAcrossRuns()
    {
        const QString text = longTextBlockProse(3 * PlainTextBlock::measureAsideFrom);
        const qsizetype firstRun = text.indexOf(u'\n', 4 * 1024);
        PlainTextBlock block(textBlockTestFont(), Qt::black, 3, true);
        QVERIFY(showMeasured(block, text));
        sendMouse(&block, QEvent::MouseButtonPress, QPointF(0, 1), Qt::LeftButton);
        sendMouse(&block, QEvent::MouseButtonRelease, QPointF(0, 1), Qt::NoButton);

        // Line by line to the first run's end and one line past it.
        qsizetype before = 0;
        while (block.selectedText().size() <= firstRun) {
            QTest::keyClick(&block, Qt::Key_Down, Qt::ShiftModifier);
            const QString part = block.selectedText();
            QVERIFY2(part.size() > before, qPrintable(QString::number(before)));
            QCOMPARE(part, text.left(part.size()));
            before = part.size();
        }
        QTest::keyClick(&block, Qt::Key_Home, Qt::ShiftModifier);
        QCOMPARE(block.selectedText(), text.left(firstRun + 1));
        QTest::keyClick(&block, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(block.selectedText(), text.left(firstRun));
        QTest::keyClick(&block, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(block.selectedText(), text.left(firstRun + 1));
        QTest::keyClick(&block, Qt::Key_Up, Qt::ShiftModifier);
        const QString back = block.selectedText();
        QVERIFY2(back.size() <= firstRun && back.size() > firstRun - 200, qPrintable(QString::number(back.size())));
        QCOMPARE(back, text.left(back.size()));
    }

    // A paragraph longer than a run is cut into runs with no line break
    // between them: the arrows step over a cut one character at a time, and
    // a triple click takes the whole paragraph, every run of it.
    void aLongParagraphSelectsAcrossItsCuts()
    {
        const QString paragraph = oneParagraphProse(3 * PlainTextBlock::measureAsideFrom);
        const QString text = QStringLiteral("First.\n") + paragraph + QStringLiteral("\nLast.");
        PlainTextBlock block(textBlockTestFont(), Qt::black, 3, true);
        QVERIFY(showMeasured(block, text));
        sendMouse(&block, QEvent::MouseButtonPress, QPointF(0, 1), Qt::LeftButton);
        sendMouse(&block, QEvent::MouseButtonRelease, QPointF(0, 1), Qt::NoButton);

        // Down past the first cut (at most 8 K characters in), then each
        // step right takes one character more and each step left one less.
        while (block.selectedText().size() <= 8 * 1024 + 7) {
            const qsizetype before = block.selectedText().size();
            QTest::keyClick(&block, Qt::Key_Down, Qt::ShiftModifier);
            const QString part = block.selectedText();
            QVERIFY2(part.size() > before, qPrintable(QString::number(before)));
            QCOMPARE(part, text.left(part.size()));
        }
        QTest::keyClick(&block, Qt::Key_Home, Qt::ShiftModifier);
        const qsizetype lineStart = block.selectedText().size();
        for (int step = 1; step <= 300; ++step) {
            QTest::keyClick(&block, Qt::Key_Left, Qt::ShiftModifier);
            QCOMPARE(block.selectedText(), text.left(lineStart - step));
        }
        for (int step = 299; step >= 0; --step) {
            QTest::keyClick(&block, Qt::Key_Right, Qt::ShiftModifier);
            QCOMPARE(block.selectedText(), text.left(lineStart - step));
        }

        const QPoint middle(100, block.height() / 2);
        QTest::mouseDClick(&block, Qt::LeftButton, Qt::NoModifier, middle);
        sendMouse(&block, QEvent::MouseButtonPress, middle, Qt::LeftButton);
        sendMouse(&block, QEvent::MouseButtonRelease, middle, Qt::NoButton);
        QCOMPARE(block.selectedText(), paragraph + u'\n');
    }

    // A long text, cut into runs: a drag from its top into a later run copies
    // the text up to there, break for break; select-all copies it whole; a new
    // text drops the selection.
    void aLongTextSelectsAcrossItsRuns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("paragraphs") << longTextBlockProse(3 * PlainTextBlock::measureAsideFrom);
        QTest::newRow("one paragraph") << oneParagraphProse(3 * PlainTextBlock::measureAsideFrom);
    }

    void aLongTextSelectsAcrossItsRuns()
    {
        QFETCH(QString, text);
        PlainTextBlock block(textBlockTestFont(), Qt::black, 3, true);
        QVERIFY(showMeasured(block, text));

        // Far enough down to pass the first run's 4 K characters.
        const double down = block.height() / 4.0;
        dragOver(&block, QPointF(0, 1), QPointF(319, down));
        const QString part = copied(&block);
        QVERIFY2(part.size() > 4096, qPrintable(QString::number(part.size())));
        QVERIFY(part.size() < text.size());
        QCOMPARE(part, text.left(part.size()));

        QTest::keyClick(&block, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(copied(&block), text);

        block.setText(text + QStringLiteral("More."));
        QVERIFY(block.selectedText().isEmpty());
    }

    // A reply of megabytes, scrolled to its middle before its height is
    // known: a drag there copies the very text shown there, a Shift+click
    // further down extends it across runs break for break, and select-all
    // copies the whole text.
    void aMegabyteTextCopiesWhatIsSelected()
    {
        const QString text = longTextBlockProse(5 * 1024 * 1024);
        QScrollArea area;
        area.resize(360, 500);
        area.setWidgetResizable(true);
        auto *block = new PlainTextBlock(textBlockTestFont(), Qt::black, 3, true);
        block->setText(text);
        area.setWidget(block);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QScrollBar *bar = area.verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum() / 2);
        area.viewport()->repaint();

        const double top = bar->value() + 40;
        dragOver(block, QPointF(0, top), QPointF(359, top + 60));
        const QString shown = copied(block);
        QVERIFY(shown.size() > 40);
        QVERIFY(text.contains(shown));

        // Longer than any one run (4 K characters and the rest of a paragraph).
        sendMouse(block, QEvent::MouseButtonPress, QPointF(359, top + 8000), Qt::LeftButton, Qt::ShiftModifier);
        sendMouse(block, QEvent::MouseButtonRelease, QPointF(359, top + 8000), Qt::NoButton);
        const QString longer = copied(block);
        QVERIFY2(longer.size() > 4096 + 1024, qPrintable(QString::number(longer.size())));
        QVERIFY(longer.startsWith(shown));
        // Sentences repeat but paragraph numbers do not: the copy is found
        // in the middle of the text.
        const qsizetype at = text.indexOf(longer);
        QVERIFY2(at > text.size() / 4 && at < text.size() * 3 / 4, qPrintable(QString::number(at)));

        QTest::keyClick(block, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(copied(block) == text);
    }

    // A long text given piece by piece, as a streamed reply is, is cut and
    // measured as the whole text given at once, and copies whole.
    // A text that grows, given whole each time or appended to, is cut and
    // measured as the whole text given once.
    void aGrowingTextIsCutAsTheWholeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("appended");
        QTest::newRow("paragraphs") << longTextBlockProse(6 * PlainTextBlock::measureAsideFrom) << false;
        QTest::newRow("one paragraph") << oneParagraphProse(6 * PlainTextBlock::measureAsideFrom) << false;
        QTest::newRow("paragraphs, appended") << longTextBlockProse(6 * PlainTextBlock::measureAsideFrom) << true;
        QTest::newRow("one paragraph, appended") << oneParagraphProse(6 * PlainTextBlock::measureAsideFrom) << true;
    }

    void aGrowingTextIsCutAsTheWholeText()
    {
        QFETCH(QString, text);
        QFETCH(bool, appended);
        PlainTextBlock grown(textBlockTestFont(), Qt::black, 3, true);
        PlainTextBlock once(textBlockTestFont(), Qt::black, 3, true);
        for (qsizetype end = 1000; end < text.size(); end += 7919) {
            if (appended)
                grown.appendText(QStringView(text).sliced(grown.text().size(), end - grown.text().size()));
            else
                grown.setText(text.left(end));
            // Measured now and then as it grows: later measures keep the
            // heights of the runs that did not change.
            grown.heightForWidth(320);
            if (end % 3 == 0 && grown.isMeasuring(320)) {
                QSignalSpy measured(&grown, &PlainTextBlock::measured);
                QVERIFY(measured.wait());
            }
        }
        if (appended)
            grown.appendText(QStringView(text).sliced(grown.text().size()));
        else
            grown.setText(text);
        QCOMPARE(grown.text(), text);
        once.setText(text);
        for (PlainTextBlock *block : {&grown, &once}) {
            QSignalSpy measured(block, &PlainTextBlock::measured);
            block->heightForWidth(320);
            QVERIFY(measured.wait());
        }
        QCOMPARE(grown.heightForWidth(320), once.heightForWidth(320));
        grown.selectAll();
        QCOMPARE(grown.selectedText(), text);
    }

    // Until a long text is measured, its height is estimated from its length
    // and its paragraphs: short lines or long paragraphs, the estimate is
    // within half the measured height.
    void aLongTextsEstimateCountsItsParagraphs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("short lines") << QStringLiteral("A short line.\n").repeated(6000);
        QTest::newRow("long paragraphs") << longTextBlockProse(4 * PlainTextBlock::measureAsideFrom);
    }

    void aLongTextsEstimateCountsItsParagraphs()
    {
        QFETCH(QString, text);
        PlainTextBlock block(textBlockTestFont(), Qt::black, 3, true);
        block.setText(text);
        const int estimate = block.heightForWidth(320);
        QVERIFY(block.isMeasuring(320));
        const int measured = block.measureNow(320);
        QVERIFY2(std::abs(estimate - measured) < measured / 2,
                 qPrintable(QStringLiteral("%1 against %2").arg(QString::number(estimate), QString::number(measured))));
    }

    // The height at a width is the text laid out whole at that width, short
    // or long, and an empty block is one line tall.
    void heightIsTheWholeTextsHeight_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("topGap");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("one line, a gap above") << QStringLiteral("Short.") << 6;
        QTest::newRow("paragraphs and an empty line")
            << QStringLiteral("A first paragraph that wraps over more than one line at a narrow width.\n\nLast.") << 0;
        QTest::newRow("long") << longTextBlockProse(2 * PlainTextBlock::measureAsideFrom) << 6;
    }

    void heightIsTheWholeTextsHeight()
    {
        QFETCH(QString, text);
        QFETCH(int, topGap);
        PlainTextBlock block(textBlockTestFont(), Qt::black, 3, true, topGap);
        block.setText(text);
        for (int width : {90, 250, 431}) {
            if (block.heightForWidth(width) != block.measureNow(width)) {
                QVERIFY(block.isMeasuring(width));
                QSignalSpy measured(&block, &PlainTextBlock::measured);
                QVERIFY(measured.wait());
            }
            QCOMPARE(block.heightForWidth(width), block.measureNow(width));
        }
        QVERIFY(block.measureNow(250) >= QFontMetrics(block.font()).height() + topGap);
    }

    // A long text in a scrolled column lays out only the runs on screen, and
    // scrolling to its end lays out the runs there, not all between.
    void aLongTextIsLaidOutWhereItIsSeen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("paragraphs") << longTextBlockProse(40 * PlainTextBlock::measureAsideFrom);
        QTest::newRow("one paragraph") << oneParagraphProse(40 * PlainTextBlock::measureAsideFrom);
    }

    void aLongTextIsLaidOutWhereItIsSeen()
    {
        QFETCH(QString, text);
        // A screenful is a few runs of at most 8 K characters each.
        const qsizetype screenfuls = 6 * 8 * 1024;
        QScrollArea area;
        area.resize(360, 500);
        area.setWidgetResizable(true);
        auto *block = new PlainTextBlock(textBlockTestFont(), Qt::black, 3, true);
        block->setText(text);
        area.setWidget(block);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QTRY_VERIFY(!block->isMeasuring(block->width()));
        QApplication::processEvents();
        area.viewport()->repaint();
        QVERIFY2(block->laidOutRuns() <= 3, qPrintable(QString::number(block->laidOutRuns())));
        QVERIFY2(block->laidOutLength() <= screenfuls / 2, qPrintable(QString::number(block->laidOutLength())));

        QScrollBar *bar = area.verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        area.viewport()->repaint();
        QVERIFY2(block->laidOutRuns() <= 6, qPrintable(QString::number(block->laidOutRuns())));
        QVERIFY2(block->laidOutLength() <= screenfuls, qPrintable(QString::number(block->laidOutLength())));
        sendMouse(block, QEvent::MouseButtonPress, QPointF(0, block->height() - 200), Qt::LeftButton);
        sendMouse(block, QEvent::MouseButtonRelease, QPointF(0, block->height() - 200), Qt::NoButton);
        sendMouse(block, QEvent::MouseButtonPress, QPointF(359, block->height() - 1), Qt::LeftButton,
                  Qt::ShiftModifier);
        sendMouse(block, QEvent::MouseButtonRelease, QPointF(359, block->height() - 1), Qt::NoButton);
        const QString tail = block->selectedText();
        QVERIFY(!tail.isEmpty());
        QVERIFY(text.endsWith(tail));
    }
};

QTEST_MAIN(TestPlainTextBlock)

#include "tst_plain_text_block.moc"
