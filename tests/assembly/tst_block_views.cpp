// The scaffold's block views: what each kind shows of its block, and the
// place to write's placeholder, border and change reports.

#include "WorkspaceFixture.h"
#include "assembly/FragmentBlockView.h"
#include "assembly/PromptBlockView.h"
#include "assembly/WriteHereBlockView.h"
#include "design/LongText.h"
#include "design/SelectableText.h"
#include "model/project/AssemblyBlock.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// Makes a record outside any store and with no prompt, at order index 0. Header, hint and source
// default to absent, so a test names just the field its kind of block shows. The caller owns the
// record and declares it before the view built on it, so the view is destroyed first.
std::unique_ptr<AssemblyBlock> block(AssemblyBlockKind kind, const QString &content,
                                     std::optional<QString> header = std::nullopt,
                                     std::optional<QString> hint = std::nullopt,
                                     std::optional<QString> source = std::nullopt)
{
    // The clock is gone when this returns, so the record has to take its time from it during
    // construction.
    ManualClock clock(WorkspaceFixture::at(1));
    return std::make_unique<AssemblyBlock>(AssemblyBlock::Content{kind, content, header, hint, source, std::nullopt}, 0,
                                           std::nullopt, clock);
}

using OptionalText = std::optional<QString>;

// The text a block view's label or card text holds, whichever widget it is.
QString blockViewTextOf(const QWidget *shown)
{
    // Null and any other kind of widget end in the empty string at the bottom, since qobject_cast
    // gives null for both. An empty result therefore does not tell an empty text from a widget
    // that was not made.
    if (const auto *label = qobject_cast<const QLabel *>(shown))
        return label->text();
    if (const auto *selectable = qobject_cast<const SelectableText *>(shown))
        return selectable->text();
    if (const auto *longText = qobject_cast<const LongText *>(shown))
        return longText->text();
    return QString();
}

} // namespace

class TestBlockViews : public QObject {
    Q_OBJECT

private slots:
    void promptHeader_data()
    {
        QTest::addColumn<OptionalText>("header");
        QTest::addColumn<QString>("shown");
        // Absent and empty are separate states of the optional, and both have to end in no header
        // text.
        QTest::newRow("absent") << OptionalText() << QString();
        QTest::newRow("empty") << OptionalText(QString()) << QString();
        QTest::newRow("named") << OptionalText(QStringLiteral("The turn")) << QStringLiteral("THE TURN");
    }

    void promptHeader()
    {
        QFETCH(OptionalText, header);
        QFETCH(QString, shown);
        auto record = block(AssemblyBlockKind::prompt, QStringLiteral("Show the knot."), header);
        PromptBlockView view(*record);
        QCOMPARE(blockViewTextOf(view.header()), shown);
        QCOMPARE(blockViewTextOf(view.directive()), QStringLiteral("Show the knot."));
        QVERIFY(view.directive()->font().italic());
    }

    void fragmentSourceAndQuote_data()
    {
        QTest::addColumn<OptionalText>("source");
        QTest::addColumn<QString>("shown");
        QTest::newRow("absent") << OptionalText() << QString();
        QTest::newRow("empty") << OptionalText(QString()) << QString();
        QTest::newRow("named") << OptionalText(QStringLiteral("Session 1")) << QStringLiteral("Session 1");
    }

    void fragmentSourceAndQuote()
    {
        QFETCH(OptionalText, source);
        QFETCH(QString, shown);
        auto record =
            block(AssemblyBlockKind::fragment, QStringLiteral("<b>wet</b> rope"), std::nullopt, std::nullopt, source);
        FragmentBlockView view(*record);
        QCOMPARE(blockViewTextOf(view.source()), shown);
        // Shown as written: the markup is text, not bold.
        const auto *quote = qobject_cast<SelectableText *>(view.quote());
        QVERIFY(quote);
        QCOMPARE(quote->text(), QStringLiteral("\u201c<b>wet</b> rope\u201d"));
        // text() could hold the string as given while the document had parsed it. Had the tags
        // been read as HTML, the document's plain text would lack them and the two would differ.
        QCOMPARE(quote->document()->toPlainText(), quote->text());
    }

    // The directive and the quote set their lines apart, 4 and 5 points: a
    // text that wraps is as tall as its lines with that room between them,
    // and none under the last.
    void cardTextLineSpacing_data()
    {
        QTest::addColumn<bool>("directive");
        QTest::addColumn<int>("spacing");
        QTest::newRow("directive") << true << 4;
        QTest::newRow("quote") << false << 5;
    }

    void cardTextLineSpacing()
    {
        QFETCH(bool, directive);
        QFETCH(int, spacing);
        auto record = block(directive ? AssemblyBlockKind::prompt : AssemblyBlockKind::fragment,
                            QStringLiteral("Start on the dock at dawn: what did your hands do before you knew "
                                           "what the day would ask of them, and of you?"));
        PromptBlockView prompt(*record);
        FragmentBlockView fragment(*record);
        const auto *text = qobject_cast<SelectableText *>(directive ? prompt.directive() : fragment.quote());
        QVERIFY(text);
        QCOMPARE(text->lineSpacing(), spacing);
        constexpr int width = 240;
        QTextDocument plain;
        // QTextDocument's default margin would narrow the lines and add to the height, so the
        // reference could wrap differently from the card text.
        plain.setDocumentMargin(0);
        plain.setDefaultFont(text->font());
        plain.setPlainText(text->text());
        plain.setTextWidth(width);
        // Asking for the size completes the layout, which the line count below reads. The text is
        // one paragraph, so the first block holds all its lines.
        const double unspaced = plain.size().height();
        const int lines = plain.firstBlock().layout()->lineCount();
        // A single line has no gap, and any spacing would pass; three lines give at least two gaps
        // to measure.
        QVERIFY2(lines >= 3, qPrintable(QString::number(lines)));
        // Three lines have two gaps: 8 points more for the directive, 10 for the quote. Room left
        // under the last line would add another 4 or 5, well past the tolerance of 1.
        const double expected = unspaced + (lines - 1) * spacing;
        QVERIFY2(std::abs(text->heightForWidth(width) - expected) <= 1,
                 qPrintable(QStringLiteral("%1 for %2").arg(text->heightForWidth(width)).arg(expected)));
    }

    // A runaway text of the model's, stored before the builder cut such
    // texts, shows whole in a long text, laid out by the page where it is
    // seen; the place to write's hint shows whole too.
    void runawayTextShowsWhole()
    {
        // 5,242,880 characters without a space, so there is no word boundary to wrap at.
        const QString runaway = QString(5 * 1024 * 1024, u'w');
        auto directive = block(AssemblyBlockKind::prompt, runaway, runaway);
        PromptBlockView prompt(*directive);
        QVERIFY(qobject_cast<LongText *>(prompt.directive()));
        QCOMPARE(blockViewTextOf(prompt.directive()), runaway);
        QVERIFY(qobject_cast<LongText *>(prompt.header()));
        QCOMPARE(blockViewTextOf(prompt.header()), runaway.toUpper());
        auto quoted = block(AssemblyBlockKind::fragment, runaway, std::nullopt, std::nullopt, runaway);
        FragmentBlockView fragment(*quoted);
        QCOMPARE(blockViewTextOf(fragment.quote()), QStringLiteral("\u201c%1\u201d").arg(runaway));
        QCOMPARE(blockViewTextOf(fragment.source()), runaway);
        auto place = block(AssemblyBlockKind::writeHere, QString(), std::nullopt, runaway);
        WriteHereBlockView writeHere(*place, {});
        QCOMPARE(writeHere.shownPlaceholder(), runaway);
        // Reading the placeholder back does not draw it. Showing the view and calling repaint(),
        // which paints at once instead of queueing, runs the huge hint through the drawing code as
        // well.
        writeHere.resize(600, 200);
        writeHere.show();
        QVERIFY(QTest::qWaitForWindowExposed(&writeHere));
        writeHere.repaint();
    }

    // An absent hint falls back to the stock line, while an empty one is kept and shows nothing.
    // Stored text hides the placeholder, and a lone space counts as text because it is not
    // trimmed.
    void placeholder_data()
    {
        QTest::addColumn<OptionalText>("hint");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no hint") << OptionalText() << QString() << QStringLiteral("Write here.");
        QTest::newRow("empty hint") << OptionalText(QString()) << QString() << QString();
        QTest::newRow("hint") << OptionalText(QStringLiteral("Describe it.")) << QString()
                              << QStringLiteral("Describe it.");
        QTest::newRow("stored text") << OptionalText(QStringLiteral("Describe it.")) << QStringLiteral("Rope.")
                                     << QString();
        QTest::newRow("a space") << OptionalText(QStringLiteral("Describe it.")) << QStringLiteral(" ") << QString();
    }

    void placeholder()
    {
        QFETCH(OptionalText, hint);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        auto record = block(AssemblyBlockKind::writeHere, stored, std::nullopt, hint);
        WriteHereBlockView view(*record, {});
        QCOMPARE(view.editor()->toPlainText(), stored);
        QCOMPARE(view.shownPlaceholder(), shown);
        QVERIFY(view.height() >= 60);
    }

    void typingReportsTheWholeText()
    {
        auto record =
            block(AssemblyBlockKind::writeHere, QStringLiteral("Rope"), std::nullopt, QStringLiteral("Describe it."));
        // Declared before the window, so the list outlives the view whose callback writes to it
        // through a reference.
        QStringList reported;
        QWidget window;
        auto *view = new WriteHereBlockView(
            *record, [&](const QString &text) { reported.append(text); }, &window);
        // Gives the focus somewhere else to go. It is a stack object with a parent, so it has to
        // be declared after the window: it is then destroyed first and leaves the window's
        // children before the window deletes them.
        QWidget other(&window);
        other.setFocusPolicy(Qt::StrongFocus);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The stored text was read once, when the view was made; a later
        // change to the record does not reach the editor.
        record->content.set(QStringLiteral("Changed elsewhere"));
        QCOMPARE(view->editor()->toPlainText(), QStringLiteral("Rope"));

        view->editor()->setFocus();
        QCOMPARE(view->borderOpacity(), 0.4);
        // Moves the caret behind the stored text, so that the keys extend it instead of landing in
        // front.
        view->editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(view->editor(), QStringLiteral("s!"));
        // One report for each key, each with the full text and not the typed character.
        QCOMPARE(reported, (QStringList{"Ropes", "Ropes!"}));
        view->editor()->selectAll();
        QTest::keyClick(view->editor(), Qt::Key_Backspace);
        QCOMPARE(reported.last(), QString());
        // Emptying the editor brings the hint back although the view was made with stored text:
        // the placeholder follows what the editor holds now.
        QCOMPARE(view->shownPlaceholder(), QStringLiteral("Describe it."));
        QTest::keyClick(view->editor(), Qt::Key_Space);
        QCOMPARE(view->shownPlaceholder(), QString());
        other.setFocus();
        QCOMPARE(view->borderOpacity(), 0.2);
    }
};

// The test class is declared in this source file, so its moc output is included below, after the
// class is complete.
QTEST_MAIN(TestBlockViews)
#include "tst_block_views.moc"
