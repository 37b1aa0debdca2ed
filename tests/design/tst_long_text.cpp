// The long text on its own: selecting with the mouse and the
// keys across paragraphs and across the pages a long text is cut into,
// copying, selecting all, its height, and a long text laid out only where it is seen.

#include "Screenshot.h"
#include "ThreadPoolHold.h"
#include "design/LongText.h"
#include "design/ScrivetFonts.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QThreadPool>
#include <QtConcurrent>
#include <utility>

namespace ScrivetFonts = scrivet::ScrivetFonts;
using scrivet::LongText;

namespace {

QFont longTextTestFont()
{
    QFont font(QString::fromLatin1(ScrivetFonts::pontanoSans));
    font.setPointSizeF(12.5);
    return font;
}

// A text of at least `size` characters in paragraphs of varied lengths.
QString longTextProse(qsizetype size)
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

// The rows of a test over a long text of at least `pages` times the length
// measured aside, in both its shapes: paragraphs, and one paragraph.
void addLongTextRows(qsizetype pages)
{
    QTest::addColumn<QString>("text");
    QTest::newRow("paragraphs") << longTextProse(pages * LongText::measureAsideFrom);
    QTest::newRow("one paragraph") << oneParagraphProse(pages * LongText::measureAsideFrom);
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
bool showMeasured(LongText &block, const QString &text)
{
    block.setText(text);
    QSignalSpy measured(&block, &LongText::measured);
    block.heightForWidth(320);
    if (!measured.wait())
        return false;
    block.resize(320, block.heightForWidth(320));
    block.show();
    return QTest::qWaitForWindowExposed(&block);
}

QString copied(LongText *block)
{
    QApplication::clipboard()->clear();
    QTest::keyClick(block, Qt::Key_C, Qt::ControlModifier);
    return QApplication::clipboard()->text();
}

// Writes each page in upper case, its first paragraph indented by a tab when
// it goes on from the page before, and notes the pages whose text it was
// asked for (on the main thread only).
class UpperCaseWriter final : public scrivet::LongText::Writer {
public:
    void write(QTextDocument &document, const LongText::WrittenPage &page, const QFont &, const QColor &) const override
    {
        document.setPlainText(shown(page));
    }
    QString shownText(const LongText::WrittenPage &page) const override
    {
        asked.append({page.text.toString(), page.text.data(), page.firstParagraph, page.goesOn});
        return shown(page);
    }
    std::shared_ptr<const Writer> forWorker() const override { return std::make_shared<UpperCaseWriter>(); }

    struct Asked {
        QString text;
        const QChar *at;
        qsizetype firstParagraph;
        bool goesOn;
    };
    mutable QList<Asked> asked;

private:
    static QString shown(const LongText::WrittenPage &page)
    {
        return (page.goesOn ? QStringLiteral("\t") : QString()) + page.text.toString().toUpper();
    }
};

// Measures both texts at one width: `shown` stands as tall as `whole`, and
// select-all in it copies all of `text`.
void compareWithWhole(LongText &shown, LongText &whole, const QString &text)
{
    for (LongText *block : {&shown, &whole}) {
        QSignalSpy measured(block, &LongText::measured);
        block->heightForWidth(320);
        QVERIFY(measured.wait());
    }
    QCOMPARE(shown.heightForWidth(320), whole.heightForWidth(320));
    shown.selectAll();
    QCOMPARE(shown.selectedText(), text);
}

// A long text in a narrow column of a scrolled window of its own, shown.
struct ScrolledColumn {
    QScrollArea area;
    LongText *block = new LongText(longTextTestFont(), Qt::black, 3, true);

    explicit ScrolledColumn(const QString &text)
    {
        area.resize(360, 500);
        area.setWidgetResizable(true);
        block->setText(text);
        area.setWidget(block);
        area.show();
    }
    QScrollBar *bar() const { return area.verticalScrollBar(); }
    // Scrolls to the end and paints there.
    void paintAtEnd()
    {
        bar()->setValue(bar()->maximum());
        area.viewport()->repaint();
    }
};

} // namespace

class TestLongText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ScrivetFonts::registerApplicationFonts(); }

    // A long text is measured on the application's own pool: with every
    // thread of Qt's global pool busy (as while a paint's fills are split
    // across it), the measure still lands.
    void measuresBesideABusyGlobalPool()
    {
        scrivet::test::ThreadPoolHold fills(QThreadPool::globalInstance());
        LongText block(longTextTestFont(), Qt::black, 3, true);
        block.setText(longTextProse(3 * LongText::measureAsideFrom));
        QSignalSpy measured(&block, &LongText::measured);
        block.heightForWidth(320);
        QVERIFY(measured.wait(30000));
    }

    // A drag from the first line to the right of the second paragraph's line
    // takes both paragraphs, the break between them as a line break; a drag
    // over the whole text takes the whole text; a click alone takes nothing.
    void dragsSelectAcrossParagraphs()
    {
        const QString text = QStringLiteral("First line.\nSecond line here.\nThird.");
        LongText block(longTextTestFont(), Qt::black, 3, true, 4);
        block.setText(text);
        block.resize(400, block.heightForWidth(400));
        block.show();
        QVERIFY(QTest::qWaitForWindowExposed(&block));
        const double line = (block.height() - 4) / 3.0;

        dragOver(&block, QPointF(0, 4 + line / 2), QPointF(399, 4 + line * 1.5));
        QCOMPARE(block.selectedText(), QStringLiteral("First line.\nSecond line here."));
        scrivet::test::closeUp(&block, QStringLiteral("design-long-text-selection"), 2);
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

    // A text that is not selectable leaves the mouse to what is under it.
    void anUnselectableBlockTakesNoSelection()
    {
        LongText block(longTextTestFont(), Qt::black, 3, false);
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
        LongText block(longTextTestFont(), Qt::black, 3, true, 4);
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
            scrivet::test::closeUp(&block, QStringLiteral("design-long-text-key-selection"), 2);
    }

    // In a long text cut into pages, the keys cross from one page into the
    // next and back: down from a page's last line lands on the next page's
    // first, left from a page's start takes the break before it.
    void keysExtendTheSelectionAcrossPages()
    {
        const QString text = longTextProse(3 * LongText::measureAsideFrom);
        const qsizetype firstPage = text.indexOf(u'\n', 4 * 1024);
        LongText block(longTextTestFont(), Qt::black, 3, true);
        QVERIFY(showMeasured(block, text));
        sendMouse(&block, QEvent::MouseButtonPress, QPointF(0, 1), Qt::LeftButton);
        sendMouse(&block, QEvent::MouseButtonRelease, QPointF(0, 1), Qt::NoButton);

        // Line by line to the first page's end and one line past it.
        qsizetype before = 0;
        while (block.selectedText().size() <= firstPage) {
            QTest::keyClick(&block, Qt::Key_Down, Qt::ShiftModifier);
            const QString part = block.selectedText();
            QVERIFY2(part.size() > before, qPrintable(QString::number(before)));
            QCOMPARE(part, text.left(part.size()));
            before = part.size();
        }
        QTest::keyClick(&block, Qt::Key_Home, Qt::ShiftModifier);
        QCOMPARE(block.selectedText(), text.left(firstPage + 1));
        QTest::keyClick(&block, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(block.selectedText(), text.left(firstPage));
        QTest::keyClick(&block, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(block.selectedText(), text.left(firstPage + 1));
        QTest::keyClick(&block, Qt::Key_Up, Qt::ShiftModifier);
        const QString back = block.selectedText();
        QVERIFY2(back.size() <= firstPage && back.size() > firstPage - 200, qPrintable(QString::number(back.size())));
        QCOMPARE(back, text.left(back.size()));
    }

    // A paragraph longer than a page is cut into pages with no line break
    // between them: the arrows step over a cut one character at a time, and
    // a triple click takes the whole paragraph, every page of it.
    void aLongParagraphSelectsAcrossItsCuts()
    {
        const QString paragraph = oneParagraphProse(3 * LongText::measureAsideFrom);
        const QString text = QStringLiteral("First.\n") + paragraph + QStringLiteral("\nLast.");
        LongText block(longTextTestFont(), Qt::black, 3, true);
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

    // A long text, cut into pages: a drag from its top into a later page copies
    // the text up to there, break for break; select-all copies it whole; a new
    // text drops the selection.
    void aLongTextSelectsAcrossItsPages_data() { addLongTextRows(3); }

    void aLongTextSelectsAcrossItsPages()
    {
        QFETCH(QString, text);
        LongText block(longTextTestFont(), Qt::black, 3, true);
        QVERIFY(showMeasured(block, text));

        // Far enough down to pass the first page's 4 K characters.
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
    // further down extends it across pages break for break, and select-all
    // copies the whole text.
    void aMegabyteTextCopiesWhatIsSelected()
    {
        const QString text = longTextProse(5 * 1024 * 1024);
        ScrolledColumn column(text);
        LongText *block = column.block;
        QVERIFY(QTest::qWaitForWindowExposed(&column.area));
        QScrollBar *bar = column.bar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum() / 2);
        column.area.viewport()->repaint();

        const double top = bar->value() + 40;
        dragOver(block, QPointF(0, top), QPointF(359, top + 60));
        const QString shown = copied(block);
        QVERIFY(shown.size() > 40);
        QVERIFY(text.contains(shown));

        // Longer than any one page (4 K characters and the rest of a paragraph).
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

    // A long text that grows as a streamed reply does, given whole each time
    // or appended to, is cut and measured as the whole text given once, and
    // copies whole.
    void aGrowingTextIsCutAsTheWholeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("appended");
        QTest::newRow("paragraphs") << longTextProse(6 * LongText::measureAsideFrom) << false;
        QTest::newRow("one paragraph") << oneParagraphProse(6 * LongText::measureAsideFrom) << false;
        QTest::newRow("paragraphs, appended") << longTextProse(6 * LongText::measureAsideFrom) << true;
        QTest::newRow("one paragraph, appended") << oneParagraphProse(6 * LongText::measureAsideFrom) << true;
    }

    void aGrowingTextIsCutAsTheWholeText()
    {
        QFETCH(QString, text);
        QFETCH(bool, appended);
        LongText grown(longTextTestFont(), Qt::black, 3, true);
        LongText once(longTextTestFont(), Qt::black, 3, true);
        for (qsizetype end = 1000; end < text.size(); end += 7919) {
            if (appended)
                grown.appendText(QStringView(text).sliced(grown.text().size(), end - grown.text().size()));
            else
                grown.setText(text.left(end));
            // Measured now and then as it grows: later measures keep the
            // heights of the pages that did not change.
            grown.heightForWidth(320);
            if (end % 3 == 0 && grown.isMeasuring(320)) {
                QSignalSpy measured(&grown, &LongText::measured);
                QVERIFY(measured.wait());
            }
        }
        if (appended)
            grown.appendText(QStringView(text).sliced(grown.text().size()));
        else
            grown.setText(text);
        QCOMPARE(grown.text(), text);
        once.setText(text);
        compareWithWhole(grown, once, text);
    }

    // A text cut ahead off the main thread is the text given whole: its
    // pages, its height and what select-all copies.
    void aTextCutAheadIsTheTextGivenWhole()
    {
        const QString text = longTextProse(4 * LongText::measureAsideFrom);
        LongText whole(longTextTestFont(), Qt::black, 3, true);
        whole.setText(text);
        LongText ahead(longTextTestFont(), Qt::black, 3, true);
        ahead.setText(QtConcurrent::run(scrivet::workPool(), [text] { return LongText::cut(text); }).result());
        QCOMPARE(ahead.text(), text);
        QCOMPARE(ahead.pageCount(), whole.pageCount());
        compareWithWhole(ahead, whole, text);
    }

    // Until a long text is measured, its height is estimated from its length
    // and its paragraphs: short lines or long paragraphs, the estimate is
    // within half the measured height.
    void aLongTextsEstimateCountsItsParagraphs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("short lines") << QStringLiteral("A short line.\n").repeated(6000);
        QTest::newRow("long paragraphs") << longTextProse(4 * LongText::measureAsideFrom);
    }

    void aLongTextsEstimateCountsItsParagraphs()
    {
        QFETCH(QString, text);
        LongText block(longTextTestFont(), Qt::black, 3, true);
        block.setText(text);
        const int estimate = block.heightForWidth(320);
        QVERIFY(block.isMeasuring(320));
        const int measured = block.measureNow(320);
        QVERIFY2(std::abs(estimate - measured) < measured / 2,
                 qPrintable(QStringLiteral("%1 against %2").arg(QString::number(estimate), QString::number(measured))));
    }

    // The height at a width is the text laid out whole at that width, short
    // or long, and an empty text is one line tall.
    void heightIsTheWholeTextsHeight_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("topGap");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("one line, a gap above") << QStringLiteral("Short.") << 6;
        QTest::newRow("paragraphs and an empty line")
            << QStringLiteral("A first paragraph that wraps over more than one line at a narrow width.\n\nLast.") << 0;
        QTest::newRow("long") << longTextProse(2 * LongText::measureAsideFrom) << 6;
    }

    void heightIsTheWholeTextsHeight()
    {
        QFETCH(QString, text);
        QFETCH(int, topGap);
        LongText block(longTextTestFont(), Qt::black, 3, true, topGap);
        block.setText(text);
        for (int width : {90, 250, 431}) {
            if (block.heightForWidth(width) != block.measureNow(width)) {
                QVERIFY(block.isMeasuring(width));
                QSignalSpy measured(&block, &LongText::measured);
                QVERIFY(measured.wait());
            }
            QCOMPARE(block.heightForWidth(width), block.measureNow(width));
        }
        QVERIFY(block.measureNow(250) >= QFontMetrics(block.font()).height() + topGap);
    }

    // A writer is handed every page with the index of its first paragraph
    // and whether that paragraph began on the page before; a paragraph too
    // long for a page is never cut inside a character (a family of joined
    // emoji here, with no space to cut after); select-all copies the pages as
    // the writer shows them.
    void aWriterIsHandedEveryPage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("paragraphs") << longTextProse(4 * LongText::measureAsideFrom);
        // Two characters more put the longest page's end inside a family.
        QString joined = QStringLiteral("xy");
        while (joined.size() < 3 * LongText::measureAsideFrom)
            joined += QStringLiteral("\U0001F469\u200D\U0001F469\u200D\U0001F467");
        QTest::newRow("joined emoji") << QStringLiteral("First.\n") + joined + QStringLiteral("\nLast.");
    }

    void aWriterIsHandedEveryPage()
    {
        QFETCH(QString, text);
        auto writer = std::make_shared<UpperCaseWriter>();
        LongText block(longTextTestFont(), Qt::black, 3, true);
        block.setWriter(writer);
        block.setText(text);
        QVERIFY(block.pageCount() > 3);
        block.selectAll();
        const QString shown = block.selectedText();
        // The first and the last page are read from their documents.
        QCOMPARE(writer->asked.size(), block.pageCount() - 2);
        qsizetype goingOn = 0;
        for (const UpperCaseWriter::Asked &page : std::as_const(writer->asked)) {
            const qsizetype at = page.at - block.text().constData();
            QCOMPARE(page.text, text.sliced(at, page.text.size()));
            QCOMPARE(page.firstParagraph, text.first(at).count(u'\n'));
            QCOMPARE(page.goesOn, text[at - 1] != u'\n');
            QVERIFY(!page.text.front().isLowSurrogate());
            QVERIFY(!page.text.startsWith(QChar(0x200D)));
            QVERIFY(!page.text.endsWith(QChar(0x200D)));
            goingOn += page.goesOn;
        }
        QVERIFY(shown.startsWith(text.left(100).toUpper()));
        QVERIFY(shown.endsWith(text.right(100).toUpper()));
        // The last page may go on with a paragraph too.
        const qsizetype tabs = shown.count(u'\t');
        QVERIFY(tabs == goingOn || tabs == goingOn + 1);
        QCOMPARE(shown.size(), text.size() + tabs);
    }

    // A text of a fixed width is as tall at any width a layout asks about as
    // at its own, and only that width is measured.
    void aFixedWidthIsTheOnlyWidthMeasured()
    {
        LongText block(longTextTestFont(), Qt::black, 3, true);
        block.setText(longTextProse(2 * LongText::measureAsideFrom));
        block.setFixedWidth(400);
        QSignalSpy measured(&block, &LongText::measured);
        block.heightForWidth(600);
        QVERIFY(block.isMeasuring(400));
        QVERIFY(!block.isMeasuring(600));
        QVERIFY(measured.wait());
        QCOMPARE(block.heightForWidth(600), block.measureNow(400));
        QCOMPARE(block.heightForWidth(400), block.measureNow(400));
    }

    // A text of a fixed width given another stops measuring the width it
    // had, waiting for a thread or not yet started: only the width it has is
    // measured, at once.
    void aFixedWidthGivenUpIsNoLongerMeasured_data()
    {
        QTest::addColumn<bool>("handedToThePool");
        QTest::newRow("waiting for a thread") << true;
        QTest::newRow("not yet started") << false;
    }

    void aFixedWidthGivenUpIsNoLongerMeasured()
    {
        QFETCH(bool, handedToThePool);
        LongText block(longTextTestFont(), Qt::black, 3, true);
        block.setText(longTextProse(4 * LongText::measureAsideFrom));
        QSignalSpy measured(&block, &LongText::measured);
        {
            scrivet::test::ThreadPoolHold hold;
            block.setFixedWidth(400);
            block.heightForWidth(400);
            if (handedToThePool)
                QCoreApplication::processEvents();
            block.setFixedWidth(600);
            block.heightForWidth(600);
            QVERIFY(!block.isMeasuring(400));
            QVERIFY(block.isMeasuring(600));
        }
        QTRY_VERIFY(!block.isMeasuring(600));
        QCoreApplication::processEvents();
        QCOMPARE(measured.size(), 1);
        QCOMPARE(measured.first().first().toInt(), 600);
        QCOMPARE(block.heightForWidth(600), block.measureNow(600));
    }

    // A measure of an earlier text that ends just as the text is changed is
    // dropped: the height is that of the text shown.
    void aStaleMeasureIsDropped()
    {
        const QString earlier = longTextProse(2 * LongText::measureAsideFrom);
        const QString later = QStringLiteral("A short line.\n").repeated(8000);
        LongText alone(longTextTestFont(), Qt::black, 3, true);
        alone.setText(later);
        const int laterHeight = alone.measureNow(600);

        LongText block(longTextTestFont(), Qt::black, 3, true);
        block.setText(earlier);
        QSignalSpy measured(&block, &LongText::measured);
        block.heightForWidth(600);
        QVERIFY(block.isMeasuring(600));
        // The measure starts once the events waiting are handled, and ends
        // before the text changes; what it hands back waits in the queue.
        QCoreApplication::processEvents();
        scrivet::workPool()->waitForDone();
        block.setText(later);
        block.heightForWidth(600);
        QVERIFY(measured.wait(60000));
        QCOMPARE(block.heightForWidth(600), laterHeight);
        QCoreApplication::processEvents();
        QCOMPARE(block.heightForWidth(600), laterHeight);
    }

    // A text gone while its measure waits for a thread: the measure runs to
    // its end and hands nothing to the text that is gone.
    void aTextGoneWhileItsMeasureWaits()
    {
        scrivet::test::ThreadPoolHold hold;
        {
            LongText block(longTextTestFont(), Qt::black, 3, true);
            block.setText(longTextProse(4 * LongText::measureAsideFrom));
            block.heightForWidth(600);
            QVERIFY(block.isMeasuring(600));
            QCoreApplication::processEvents();
        }
        hold.release();
        QCoreApplication::processEvents();
    }

    // Before a long text is measured, the pages laid out where it is seen
    // count with the height they take: scrolled to its end, the block holds
    // the text's last line whole, and a selection to its last row ends where
    // the text ends.
    void theLastLineIsInsideBeforeTheMeasure_data() { addLongTextRows(10); }

    void theLastLineIsInsideBeforeTheMeasure()
    {
        QFETCH(QString, text);
        scrivet::test::ThreadPoolHold measures;
        ScrolledColumn column(text);
        LongText *block = column.block;
        QVERIFY(QTest::qWaitForWindowExposed(&column.area));
        for (int round = 0; round < 3; ++round) {
            QApplication::processEvents();
            column.paintAtEnd();
        }
        QVERIFY(block->isMeasuring(block->width()));
        const int bottom = block->height() - 1;
        sendMouse(block, QEvent::MouseButtonPress, QPointF(0, bottom - 100), Qt::LeftButton);
        sendMouse(block, QEvent::MouseButtonRelease, QPointF(0, bottom - 100), Qt::NoButton);
        sendMouse(block, QEvent::MouseButtonPress, QPointF(block->width() - 1, bottom), Qt::LeftButton,
                  Qt::ShiftModifier);
        sendMouse(block, QEvent::MouseButtonRelease, QPointF(block->width() - 1, bottom), Qt::NoButton);
        const QString tail = block->selectedText();
        QVERIFY(!tail.isEmpty());
        QVERIFY2(text.trimmed().endsWith(tail.trimmed()), qPrintable(tail.right(80)));
    }

    // A long text streaming in at the end of a scrolled column is painted,
    // frame after frame, with the height of its pages as the paint lays them
    // out: the view kept at its end shows the last line at the bottom, never
    // a gap below it nor a line cut, also as a page fills and the next starts.
    void aStreamingTextPaintsAtTheHeightOfItsPages_data() { addLongTextRows(12); }

    void aStreamingTextPaintsAtTheHeightOfItsPages()
    {
        QFETCH(QString, text);
        // Unmeasured throughout: the heights come from the layouts alone.
        scrivet::test::ThreadPoolHold measures;
        const qsizetype first = 10 * LongText::measureAsideFrom;
        ScrolledColumn column(text.first(first));
        LongText *block = column.block;
        QVERIFY(QTest::qWaitForWindowExposed(&column.area));
        constexpr qsizetype piece = 256;
        for (qsizetype at = first; at < text.size(); at += piece) {
            block->appendText(QStringView(text).sliced(at, std::min(piece, text.size() - at)));
            QApplication::processEvents();
            const int painted = block->height();
            column.paintAtEnd();
            // Once painted, the pages shown are laid out: the height they give.
            QVERIFY2(block->heightForWidth(block->width()) == painted,
                     qPrintable(QStringLiteral("at %1: painted %2, laid out %3")
                                    .arg(QString::number(at), QString::number(painted),
                                         QString::number(block->heightForWidth(block->width())))));
        }
    }

    // A text streaming in keeps the layout of the page it grows at: the page
    // holds the added text laid out, its paragraphs and line breaks as a
    // text set whole has them, and is not laid out whole again at each
    // append.
    void aGrowingPageKeepsItsLayout_data() { addLongTextRows(4); }

    void aGrowingPageKeepsItsLayout()
    {
        QFETCH(QString, text);
        scrivet::test::ThreadPoolHold measures;
        const qsizetype first = 2 * LongText::measureAsideFrom;
        ScrolledColumn column(text.first(first));
        LongText *block = column.block;
        QVERIFY(QTest::qWaitForWindowExposed(&column.area));
        constexpr qsizetype piece = 64;
        for (qsizetype at = first; at + piece <= first + 40 * piece; at += piece) {
            QApplication::processEvents();
            column.paintAtEnd();
            const qsizetype laidOut = block->laidOutLength();
            block->appendText(QStringView(text).sliced(at, piece));
            QVERIFY2(block->laidOutLength() >= laidOut,
                     qPrintable(QStringLiteral("at %1: %2 laid out, then %3")
                                    .arg(QString::number(at), QString::number(laidOut),
                                         QString::number(block->laidOutLength()))));
        }
        QApplication::processEvents();
        column.paintAtEnd();
        const int bottom = block->height() - 1;
        sendMouse(block, QEvent::MouseButtonPress, QPointF(0, bottom - 100), Qt::LeftButton);
        sendMouse(block, QEvent::MouseButtonRelease, QPointF(0, bottom - 100), Qt::NoButton);
        sendMouse(block, QEvent::MouseButtonPress, QPointF(block->width() - 1, bottom), Qt::LeftButton,
                  Qt::ShiftModifier);
        sendMouse(block, QEvent::MouseButtonRelease, QPointF(block->width() - 1, bottom), Qt::NoButton);
        const QString tail = block->selectedText();
        QVERIFY(tail.size() > piece);
        QVERIFY2(block->text().trimmed().endsWith(tail.trimmed()), qPrintable(tail.right(80)));
        QCOMPARE(block->text(), text.first(first + 40 * piece));
    }

    // A long text measured to its end that grows there, seen at its end, takes
    // the heights of the pages it grows by from their layout: nothing is
    // measured again at each append, and the height is the one it paints at.
    void aMeasuredTextThatGrowsTakesItsLaidOutHeights_data() { addLongTextRows(4); }

    void aMeasuredTextThatGrowsTakesItsLaidOutHeights()
    {
        QFETCH(QString, text);
        const qsizetype first = 2 * LongText::measureAsideFrom;
        ScrolledColumn column(text.first(first));
        LongText *block = column.block;
        QVERIFY(QTest::qWaitForWindowExposed(&column.area));
        QApplication::processEvents();
        block->heightForWidth(block->width());
        QTRY_VERIFY(!block->isMeasuring(block->width()));
        QApplication::processEvents();
        column.paintAtEnd();
        constexpr qsizetype piece = 256;
        for (qsizetype at = first; at + piece <= first + 40 * piece; at += piece) {
            block->appendText(QStringView(text).sliced(at, piece));
            QApplication::processEvents();
            QVERIFY2(!block->isMeasuring(block->width()), qPrintable(QString::number(at)));
            const int painted = block->height();
            column.paintAtEnd();
            QCOMPARE(block->heightForWidth(block->width()), painted);
        }
    }

    // A long text in a scrolled column lays out only the pages on screen, and
    // scrolling to its end lays out the pages there, not all between.
    void aLongTextIsLaidOutWhereItIsSeen_data() { addLongTextRows(40); }

    void aLongTextIsLaidOutWhereItIsSeen()
    {
        QFETCH(QString, text);
        // A screenful is a few pages of at most 8 K characters each.
        const qsizetype screenfuls = 6 * 8 * 1024;
        ScrolledColumn column(text);
        LongText *block = column.block;
        QVERIFY(QTest::qWaitForWindowExposed(&column.area));
        QTRY_VERIFY(!block->isMeasuring(block->width()));
        QApplication::processEvents();
        column.area.viewport()->repaint();
        QVERIFY2(block->laidOutPages() <= 3, qPrintable(QString::number(block->laidOutPages())));
        QVERIFY2(block->laidOutLength() <= screenfuls / 2, qPrintable(QString::number(block->laidOutLength())));

        QTRY_VERIFY(column.bar()->maximum() > 0);
        column.paintAtEnd();
        QVERIFY2(block->laidOutPages() <= 6, qPrintable(QString::number(block->laidOutPages())));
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

QTEST_MAIN(TestLongText)

#include "tst_long_text.moc"
