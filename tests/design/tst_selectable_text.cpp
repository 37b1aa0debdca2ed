#include "design/ScrivetFonts.h"
#include "design/SelectableText.h"
#include "design/SelectableText_p.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QVBoxLayout>

using namespace scrivet;

namespace {

const QString selectableProse = QStringLiteral(
    "The harbour smelled of tar and rope, and the boats knocked together in the dark while the gulls waited on the "
    "posts for the first of the catch to come in over the side.");

QFont selectableFont(int pixels)
{
    ScrivetFonts::registerApplicationFonts();
    QFont font{QLatin1String(ScrivetFonts::pontanoSans)};
    font.setPixelSize(pixels);
    return font;
}

// Counts the layouts of a whole text a document is asked for once it has a
// width: a new page size, or the whole text new.
class WholeLayouts final : public QPlainTextDocumentLayout {
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

    int count = 0;

protected:
    void documentChanged(int from, int removed, int added) override
    {
        if (from == 0 && removed == 0 && added == document()->characterCount() && !document()->pageSize().isNull())
            ++count;
        QPlainTextDocumentLayout::documentChanged(from, removed, added);
    }
};

} // namespace

class TestSelectableText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void narrowerIsTaller_data()
    {
        QTest::addColumn<double>("lineSpacing");
        QTest::addColumn<int>("spaceBelow");
        QTest::newRow("unspaced") << 0.0 << 0;
        QTest::newRow("spaced") << 6.0 << 0;
        QTest::newRow("room under the last line") << 4.0 << 2;
    }

    // Narrower widths wrap into more lines; the spacing Qt leaves under the
    // last line is not counted, the space asked for below it is.
    void narrowerIsTaller()
    {
        QFETCH(double, lineSpacing);
        QFETCH(int, spaceBelow);
        SelectableText text(selectableProse, selectableFont(14), Qt::black, lineSpacing);
        text.setSpaceBelow(spaceBelow);
        int previous = 0;
        for (int width : {900, 400, 200, 100}) {
            const int height = text.heightForWidth(width);
            QVERIFY2(height > previous,
                     qPrintable(QStringLiteral("%1 at %2").arg(QString::number(height), QString::number(width))));
            previous = height;
        }
        QTextDocument plain;
        plain.setDocumentMargin(0);
        plain.setDefaultFont(selectableFont(14));
        plain.setPlainText(selectableProse);
        plain.setTextWidth(200);
        const double unspaced = plain.size().height();
        const int lines = plain.firstBlock().layout()->lineCount();
        QVERIFY(lines >= 3);
        const double expected = unspaced + (lines - 1) * lineSpacing + spaceBelow;
        QVERIFY2(
            std::abs(text.heightForWidth(200) - expected) <= 1,
            qPrintable(
                QStringLiteral("%1 for %2").arg(QString::number(text.heightForWidth(200)), QString::number(expected))));
    }

    // A height asked again at the same width is the one laid out before;
    // the text, its font, its line spacing and the space below each lay it
    // out anew.
    void heightsAreKeptUntilTheTextChanges()
    {
        SelectableText text(selectableProse, selectableFont(14), Qt::black, 4);
        const int start = detail::selectableTextLayouts();
        const int first = text.heightForWidth(300);
        QCOMPARE(detail::selectableTextLayouts(), start + 1);
        QCOMPARE(text.heightForWidth(300), first);
        QCOMPARE(text.sizeHint().height(), text.heightForWidth(std::max(text.width(), 200)));
        const int afterHints = detail::selectableTextLayouts();
        QCOMPARE(text.heightForWidth(300), first);
        QCOMPARE(detail::selectableTextLayouts(), afterHints);

        text.setText(selectableProse + QStringLiteral("\n") + selectableProse);
        const int longer = text.heightForWidth(300);
        QVERIFY(longer > first);

        text.setFont(selectableFont(28));
        const int larger = text.heightForWidth(300);
        QVERIFY(larger > longer);

        text.setLineSpacing(12);
        const int spaced = text.heightForWidth(300);
        QVERIFY(spaced > larger);

        text.setSpaceBelow(10);
        QCOMPARE(text.heightForWidth(300), spaced + 10);
    }

    // Asked about a width it is never given, past its narrowest or its
    // widest, it answers for the bound it would be held to, laid out once.
    void widthsPastItsBoundsAreItsBounds()
    {
        SelectableText text(selectableProse, selectableFont(14), Qt::black);
        text.setMinimumWidth(150);
        text.setMaximumWidth(400);
        const int widest = text.heightForWidth(400);
        const int narrowest = text.heightForWidth(150);
        const int laidOut = detail::selectableTextLayouts();
        QCOMPARE(text.heightForWidth(900), widest);
        QCOMPARE(text.heightForWidth(60), narrowest);
        QCOMPARE(detail::selectableTextLayouts(), laidOut);
    }

    // Given its width before it is placed, as a column sizes it ahead of
    // showing it, it lays its text out once: the height its column asks at
    // that width is read off the layout its paint uses.
    void aHeightAndAPaintAtOneWidthLayOutOnce()
    {
        QStringList paragraphs;
        for (int i = 0; i < 40; ++i)
            paragraphs.append(selectableProse);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto *text = new SelectableText(paragraphs.join(u'\n'), selectableFont(14), Qt::black, 4);
        column->addWidget(text, 0, Qt::AlignTop);
        column->addStretch();
        text->resize(500, text->height());
        window.resize(500, 600);
        auto *ownLayouts = new WholeLayouts(text->document());
        text->document()->setDocumentLayout(ownLayouts);
        const int ownBefore = ownLayouts->count;
        const int before = detail::selectableTextLayouts();

        const int height = text->heightForWidth(500);
        QCOMPARE(ownLayouts->count - ownBefore, 1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        QCOMPARE(text->width(), 500);
        QCOMPARE(text->height(), height);
        QCOMPARE(ownLayouts->count - ownBefore, 1);
        QCOMPARE(detail::selectableTextLayouts() - before, 1);
    }

    // Markup is text like any other.
    void markupShowsAsWritten()
    {
        const QString marked = QStringLiteral("<b>bold</b> &amp; **strong** <a href=\"x\">link</a>");
        SelectableText text(marked, selectableFont(14), Qt::black);
        QCOMPARE(text.text(), marked);
        QCOMPARE(text.document()->toPlainText(), marked);
        for (auto it = text.document()->firstBlock().begin(); !it.atEnd(); ++it) {
            QCOMPARE(it.fragment().charFormat().fontWeight(), QFont::Normal);
            QVERIFY(!it.fragment().charFormat().isAnchor());
        }
        text.setText(QStringLiteral("<i>again</i>"));
        QCOMPARE(text.text(), QStringLiteral("<i>again</i>"));
    }

    // Read only, selectable from the keyboard and with the mouse, copied to
    // the clipboard; as tall as its lines, so it never scrolls.
    void selectedAndCopied()
    {
        SelectableText text(selectableProse, selectableFont(14), Qt::black, 6);
        text.resize(300, text.heightForWidth(300));
        text.show();
        QVERIFY(QTest::qWaitForWindowExposed(&text));
        QVERIFY(text.isReadOnly());
        QCOMPARE(text.verticalScrollBar()->maximum(), 0);

        QGuiApplication::clipboard()->clear();
        text.setFocus();
        QTest::keyClick(&text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&text, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), selectableProse);

        QTest::keyClick(&text, Qt::Key_Home, Qt::ControlModifier);
        QVERIFY(!text.textCursor().hasSelection());
        QTest::keyClick(&text, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(&text, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(&text, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(text.textCursor().selectedText(), QStringLiteral("The"));
        QTest::keyClick(&text, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(text.text(), selectableProse);

        QTest::mouseDClick(text.viewport(), Qt::LeftButton, {}, QPoint(4, 6));
        QCOMPARE(text.textCursor().selectedText(), QStringLiteral("The"));
        QCOMPARE(text.verticalScrollBar()->value(), 0);
    }
};

QTEST_MAIN(TestSelectableText)
#include "tst_selectable_text.moc"
