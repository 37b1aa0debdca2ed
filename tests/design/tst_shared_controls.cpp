/*
 * Renders symbols off screen and judges them by their pixels, then drives the small controls and
 * sheets with synthetic clicks and keys and reads back their state. The symbol tests share one
 * enum range and one painting helper, so ink, uniqueness and rotation are judged on images of the
 * same size. The sheet tests show real windows and mostly wait for exposure or activation before
 * sending keys, because keyboard focus and shortcuts depend on it. Motion is expected to be
 * reduced throughout; the one test that turns it on does so only while it builds its widget.
 */
#include "Screenshot.h"

#include "design/AlertSheet.h"
#include "design/BusyIndicator.h"
#include "design/DisclosureHeader.h"
#include "design/ScrivetFonts.h"
#include "design/Sheet.h"
#include "design/SymbolPainter.h"
#include "design/core/Motion.h"
#include "design/core/Palette.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

using namespace scrivet;
using namespace Qt::StringLiterals;

namespace {

// These two bounds decide which symbols get tested. A symbol declared outside them is skipped
// silently, so the bounds have to move when the enum grows at either end.
constexpr Symbol firstSymbol = Symbol::checkmark;
constexpr Symbol lastSymbol = Symbol::arrowUpForwardSquare;

QList<Symbol> everySymbol()
{
    QList<Symbol> all;
    // Walking the integers needs enumerators with consecutive values; a gap would hand the painter
    // a number that names no symbol.
    for (int i = int(firstSymbol); i <= int(lastSymbol); ++i)
        all << Symbol(i);
    return all;
}

// The symbol painted in the middle 24 × 24 of a 48 × 48 transparent image.
QImage painted(Symbol symbol)
{
    // The box leaves 12 empty pixels on each side, so ink that strays outside it lands in the
    // image and can be seen instead of being clipped.
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory. Without this fill the alpha checks would read
    // leftovers as ink.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintSymbol(painter, symbol, QRectF(12, 12, 24, 24), Qt::black);
    return image;
}

// One painted symbol in a cell of the sheet of symbols.
class SymbolCell final : public QWidget {
public:
    // The fixed 20 pixels are the 16-pixel symbol box plus a margin of 2 on each side, matching
    // the rectangle used in the paint event.
    SymbolCell(Symbol symbol, QWidget *parent) : QWidget(parent), m_symbol(symbol) { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintSymbol(painter, m_symbol, QRectF(2, 2, 16, 16), Palette::ink());
    }

private:
    Symbol m_symbol;
};

} // namespace

// The design system's shared symbols and small controls: the symbol set, the
// disclosure header, the busy indicator and the alert sheet.
class SharedControlsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        ScrivetFonts::registerApplicationFonts();
        // Nothing above switches motion off, so the setting must already be on when the run
        // starts. If this check fails, QtTest runs none of the tests that follow.
        QVERIFY(reduceMotion());
    }

    // Every symbol draws something, inside its box, and no two look alike.
    void symbolsStayInTheirBoxAndDiffer()
    {
        // Keyed by the raw pixels, so a repeated drawing is found by lookup and the failure can
        // name both symbols.
        QHash<QByteArray, Symbol> seen;
        for (const Symbol symbol : everySymbol()) {
            const QImage image = painted(symbol);
            int inside = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (qAlpha(image.pixel(x, y)) == 0)
                        continue;
                    // Antialiasing may bleed a pixel past the box.
                    const bool inBox = x >= 11 && x <= 36 && y >= 11 && y <= 36;
                    // A 24-pixel box starting at 12 covers pixels 12 to 35, so the accepted range
                    // of 11 to 36 allows exactly one pixel more on each side.
                    if (!inBox)
                        QFAIL(qPrintable(u"symbol %1 paints at %2, %3"_s.arg(int(symbol)).arg(x).arg(y)));
                    ++inside;
                }
            }
            // The box has 576 pixels. Asking for more than 20 with any ink catches a symbol that
            // paints nothing or only a speck.
            QVERIFY2(inside > 20, qPrintable(u"symbol %1 draws almost nothing"_s.arg(int(symbol))));
            // A row is 48 × 4 = 192 bytes with no padding, so equal byte arrays mean equal
            // pictures and no stray bytes can make two alike symbols differ.
            const QByteArray bytes(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
            QVERIFY2(!seen.contains(bytes),
                     qPrintable(u"symbols %1 and %2 look alike"_s.arg(int(symbol)).arg(int(seen.value(bytes)))));
            seen.insert(bytes, symbol);
        }
    }

    // The four chevrons and the four arrows are one drawing turned.
    void chevronsAndArrowsTurn_data()
    {
        QTest::addColumn<Symbol>("right");
        QTest::addColumn<Symbol>("turned");
        QTest::addColumn<int>("degrees");
        // With y growing downwards a positive angle turns clockwise, so 90 takes right to down,
        // 180 to left and 270 to up.
        QTest::newRow("chevron down") << Symbol::chevronRight << Symbol::chevronDown << 90;
        QTest::newRow("chevron left") << Symbol::chevronRight << Symbol::chevronLeft << 180;
        QTest::newRow("chevron up") << Symbol::chevronRight << Symbol::chevronUp << 270;
        QTest::newRow("arrow down") << Symbol::arrowRight << Symbol::arrowDown << 90;
        QTest::newRow("arrow left") << Symbol::arrowRight << Symbol::arrowLeft << 180;
        QTest::newRow("arrow up") << Symbol::arrowRight << Symbol::arrowUp << 270;
    }

    void chevronsAndArrowsTurn()
    {
        QFETCH(Symbol, right);
        QFETCH(Symbol, turned);
        QFETCH(int, degrees);
        // A quarter turn of a square image keeps it at 48 × 48, and the box is centred, so the
        // turned picture lines up with the one painted directly and can be compared pixel by
        // pixel.
        const QImage expected = painted(right).transformed(QTransform().rotate(degrees));
        const QImage actual = painted(turned);
        QCOMPARE(actual.size(), expected.size());
        // Counts pixels that clearly disagree, not small antialiasing differences: alpha 200
        // against 150 is off by 50 and passes, 200 against 120 is off by 80 and counts.
        int differing = 0;
        for (int y = 0; y < actual.height(); ++y) {
            for (int x = 0; x < actual.width(); ++x)
                differing += std::abs(qAlpha(actual.pixel(x, y)) - qAlpha(expected.pixel(x, y))) > 64;
        }
        QVERIFY2(differing <= 4, qPrintable(QString::number(differing)));
    }

    // Makes one picture of the whole symbol set to look at; the only thing it checks is that the
    // sheet reaches the screen.
    void symbolSheet()
    {
        QWidget sheet;
        QPalette colors = sheet.palette();
        colors.setColor(QPalette::Window, Palette::surface());
        sheet.setPalette(colors);
        sheet.setAutoFillBackground(true);
        auto *grid = new QGridLayout(&sheet);
        grid->setContentsMargins(4, 4, 4, 4);
        grid->setSpacing(4);
        const QList<Symbol> all = everySymbol();
        // Ten symbols to a row: index 23 lands in row 2, column 3.
        for (int i = 0; i < all.size(); ++i)
            grid->addWidget(new SymbolCell(all[i], &sheet), i / 10, i % 10);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        test::closeUp(&sheet, u"design-symbols"_s);
    }

    // The owner answers the click and sets the state; the chevron turns down
    // when open.
    void disclosureHeaderFollowsItsOwner()
    {
        DisclosureHeader header(u"Requirements"_s, u"4 of 6 met"_s, false);
        header.resize(300, header.sizeHint().height());
        // The title is given in mixed case and read back in capitals, so code comparing titles has
        // to expect the capitals.
        QCOMPARE(header.title(), u"REQUIREMENTS"_s);
        QVERIFY(header.sizeHint().width() > 100);
        QSignalSpy clicked(&header, &QAbstractButton::clicked);
        const QImage closed = header.grab().toImage();
        QTest::mouseClick(&header, Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);
        QVERIFY(!header.isExpanded()); // until its owner says so
        header.setExpanded(true);
        QVERIFY(header.isExpanded());
        const QImage open = header.grab().toImage();
        QVERIFY(open != closed);
        // The first 20 pixels hold the chevron and may change. The remaining 280 of the 300 must
        // match exactly, so opening the header may not shift or recolour its title or summary.
        QCOMPARE(open.copy(20, 0, 280, open.height()), closed.copy(20, 0, 280, closed.height()));
        // Space goes through the button's own key handling and has to count as a click just as the
        // mouse does.
        QTest::keyClick(&header, Qt::Key_Space);
        QCOMPARE(clicked.size(), 2);
        test::closeUp(&header, u"design-disclosure-open"_s);
    }

    // A summary that follows the title is cut at the end when the row is
    // narrow; the busy indicator stands after it; a new summary renames it.
    void disclosureHeaderWithTheSummaryAfterTheTitle()
    {
        // Starts from the standard look and changes only what this layout needs, so the other
        // settings stay as the design sets them.
        DisclosureHeader::Look look = DisclosureHeader::standardLook();
        look.titleColor = Palette::ochre();
        look.summaryFont.setItalic(true);
        look.summaryFollowsTitle = true;
        DisclosureHeader header(u"Paper check"_s, u"1,480 of 1,500 words"_s, true, look);
        header.resize(header.sizeHint());
        header.show();
        // There is no indicator until the header is first made busy, so the pointer is null here
        // and callers must check it.
        QVERIFY(!header.busyIndicator());
        header.setBusy(true);
        QVERIFY(header.busyIndicator()->isVisible());
        const int busyAt = header.busyIndicator()->x();
        // The indicator follows the summary, which puts it in the right half of a row that is
        // exactly as wide as its size hint.
        QVERIFY(busyAt > header.width() / 2 && busyAt < header.width());
        test::closeUp(&header, u"design-disclosure-summary-after-title"_s);

        // The row keeps its old width here, so the longer summary has to give way rather than push
        // the indicator out.
        header.setSummary(u"1,480 of 1,500 words \u00B7 checking requirements\u2026"_s);
        // The spoken name joins title and summary with a comma and keeps the title's case as
        // given, unlike title(), and it follows a changed summary.
        QCOMPARE(header.accessibleName(), u"Paper check, 1,480 of 1,500 words \u00B7 checking requirements\u2026"_s);
        // The longer summary is cut at the row's end, the indicator still inside.
        QVERIFY(header.busyIndicator()->geometry().right() < header.width());
        header.resize(header.sizeHint());
        // At the new size hint the longer summary has its room, so the indicator stands further
        // right than it did after the shorter one.
        QVERIFY(header.busyIndicator()->x() > busyAt);
        // Narrower than the summary needs: the indicator stays inside the row.
        header.resize(header.sizeHint().width() / 2, header.height());
        QVERIFY(header.busyIndicator()->geometry().right() < header.width());
        header.setBusy(false);
        // Once made, the indicator is hidden rather than removed, so a pointer that is not null
        // does not mean the header is busy.
        QVERIFY(header.busyIndicator()->isHidden());
    }

    void busyIndicatorTurnsOnlyWithMotion_data()
    {
        QTest::addColumn<bool>("reduced");
        QTest::newRow("reduced motion") << true;
        QTest::newRow("motion") << false;
    }

    void busyIndicatorTurnsOnlyWithMotion()
    {
        QFETCH(bool, reduced);
        // The indicator reads the setting when it is built, so the setting is changed only around
        // the constructor. It goes back before the first check because a failed check leaves the
        // function at once and would otherwise leave motion on for later tests.
        setReduceMotion(reduced);
        BusyIndicator indicator;
        setReduceMotion(true);
        QCOMPARE(indicator.size(), QSize(12, 12));
        // With motion reduced no animation is created at all, rather than one that is never
        // started; the missing child is what tells the two cases apart.
        auto *turn = indicator.findChild<QVariantAnimation *>();
        QCOMPARE(turn != nullptr, !reduced);
        // It turns only while shown: a hidden one keeps no timer going.
        if (turn) {
            QCOMPARE(turn->state(), QAbstractAnimation::Stopped);
            indicator.show();
            QCOMPARE(turn->state(), QAbstractAnimation::Running);
            indicator.hide();
            QCOMPARE(turn->state(), QAbstractAnimation::Stopped);
        }
        // Built after motion was reduced again, so this one has no animation in either row and its
        // picture stays still.
        BusyIndicator large(nullptr, 24, Palette::accent());
        QCOMPARE(large.size(), QSize(24, 24));
        test::closeUp(&large, u"design-busy-indicator"_s);
    }

    // Return presses the default button, Escape the cancel button; a sheet
    // without a cancel button stays open on Escape.
    void alertSheetKeys_data()
    {
        QTest::addColumn<bool>("withCancel");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<int>("result");
        QTest::newRow("Return") << true << int(Qt::Key_Return) << "Rename" << int(QDialog::Accepted);
        QTest::newRow("Enter") << true << int(Qt::Key_Enter) << "Rename" << int(QDialog::Accepted);
        QTest::newRow("Escape") << true << int(Qt::Key_Escape) << "Cancel" << int(QDialog::Rejected);
        // QDialog uses 0 for rejected and 1 for accepted, so -1 can't be a real result and marks
        // the row where the sheet must stay open.
        QTest::newRow("Escape without a cancel button") << false << int(Qt::Key_Escape) << "" << -1;
        QTest::newRow("Return without a cancel button")
            << false << int(Qt::Key_Return) << "Rename" << int(QDialog::Accepted);
    }

    void alertSheetKeys()
    {
        QFETCH(bool, withCancel);
        QFETCH(int, key);
        QFETCH(QString, pressed);
        QFETCH(int, result);
        QMainWindow window;
        window.resize(600, 400);
        window.show();
        auto *alert = new AlertSheet(u"Rename sample"_s, u"Give <b>this</b> sample a new name."_s, &window);
        if (withCancel)
            alert->addButton(u"Cancel"_s, AlertSheet::Role::cancel);
        alert->addButton(u"Keep both"_s, AlertSheet::Role::other);
        QAbstractButton *rename = alert->addButton(u"Rename"_s, AlertSheet::Role::defaultAction);
        // The role alone makes a button the default; no separate call is needed, although two
        // other buttons may have been added before it.
        QCOMPARE(alert->defaultButton(), rename);
        QSignalSpy finished(alert, &QDialog::finished);
        alert->open();
        QVERIFY(QTest::qWaitForWindowExposed(alert));
        // The message is plain text, markup and all.
        QCOMPARE(alert->findChild<QLabel *>(u"alertMessage"_s)->textFormat(), Qt::PlainText);
        QCOMPARE(alert->message(), u"Give <b>this</b> sample a new name."_s);
        if (withCancel && key == Qt::Key_Return)
            test::screenshot(alert, u"design-alert-sheet"_s);
        QTest::keyClick(alert, Qt::Key(key));
        // Staying open means more than being visible: no finished signal was sent and no button
        // counts as pressed.
        if (result < 0) {
            QVERIFY(alert->isVisible());
            QCOMPARE(finished.size(), 0);
            QVERIFY(!alert->clickedButton());
        } else {
            QCOMPARE(finished.size(), 1);
            QCOMPARE(finished.constFirst().constFirst().toInt(), result);
            // The sheet outlives its closing, so the pressed button can still be read from it. The
            // test deletes the sheet itself afterwards.
            QCOMPARE(alert->clickedButton()->text(), pressed);
        }
        delete alert;
    }

    // While a sheet blocks its window, the window's quit still answers its
    // shortcut; its other commands wait for the sheet.
    void theQuitWorksOverASheet()
    {
        QMainWindow window;
        window.resize(600, 400);
        QMenu *file = window.menuBar()->addMenu(u"&File"_s);
        const auto command = [file](const QKeySequence &keys) {
            QAction *action = file->addAction(u"Command"_s);
            action->setShortcut(keys);
            // Both actions get the same application-wide context, so the property set on the quit
            // is the only thing that separates them under a sheet.
            action->setShortcutContext(Qt::ApplicationShortcut);
            return action;
        };
        QAction *quit = command(QKeySequence(Qt::CTRL | Qt::Key_Q));
        quit->setProperty(Sheet::worksOverSheets, true);
        QAction *other = command(QKeySequence(Qt::CTRL | Qt::Key_N));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy quits(quit, &QAction::triggered);
        QSignalSpy others(other, &QAction::triggered);
        auto *sheet = new AlertSheet(u"Exported to Word"_s, u"Essay.docx"_s, &window);
        sheet->addButton(u"Done"_s, AlertSheet::Role::defaultAction);
        sheet->open();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        // Keys go to whichever widget has the focus, now inside the sheet, as a real key press
        // would. This is why the sheet has to be active first.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(others.size(), 0);
        QCOMPARE(quits.size(), 1);
        QVERIFY(sheet->isVisible());

        // A sheet opened over the sheet answers it too.
        auto *inner = new AlertSheet(u"Replace the file?"_s, u"Essay.docx is there already."_s, sheet);
        inner->addButton(u"Replace"_s, AlertSheet::Role::defaultAction);
        inner->open();
        QVERIFY(QTest::qWaitForWindowActive(inner));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(quits.size(), 2);
        delete sheet;
    }

    // A sheet larger than its window's content shrinks to lie over it, and
    // again when the window gets smaller, never below its minimum size.
    void aSheetFitsOverItsWindow()
    {
        QMainWindow window;
        window.resize(1080, 720);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Sheet sheet(&window);
        sheet.setMinimumSize(900, 600);
        sheet.resize(1160, 860);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        // Both sides give way, 1160 to 1080 and 860 to 720, and both results are still above the
        // minimum of 900 × 600.
        QCOMPARE(sheet.size(), QSize(1080, 720));
        QVERIFY(window.geometry().contains(sheet.geometry()));

        window.resize(1000, 500);
        // The width follows the window to 1000, but the height stops at the minimum of 600
        // although the window is only 500 high. The comparison retries because the resize may
        // reach the sheet through the event loop.
        QTRY_COMPARE(sheet.size(), QSize(1000, 600));
        // Only left and right are compared, since the sheet is now taller than its window and
        // can't fit inside it vertically.
        QCOMPARE(sheet.geometry().left(), window.geometry().left());
        QCOMPARE(sheet.geometry().right(), window.geometry().right());
    }

    // A destructive button closes the sheet as accepted, just like the default one. The result
    // alone doesn't say which button was pressed, so callers have to ask clickedButton().
    void alertSheetOtherButtonsAccept()
    {
        AlertSheet alert(u"Couldn't add that file"_s, u"Notes.pages is not a Word, PDF, text or Markdown file."_s,
                         nullptr);
        QAbstractButton *ok = alert.addButton(u"OK"_s, AlertSheet::Role::defaultAction);
        // One button may be both default and cancel, so a sheet with a single plain answer can
        // still be closed with Escape.
        alert.setCancelButton(ok);
        QAbstractButton *remove = alert.addButton(u"Remove"_s, AlertSheet::Role::destructive);
        QSignalSpy finished(&alert, &QDialog::finished);
        alert.open();
        remove->click();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.constFirst().constFirst().toInt(), int(QDialog::Accepted));
        QCOMPARE(alert.clickedButton(), remove);
    }
};

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// below the class.
QTEST_MAIN(SharedControlsTest)
#include "tst_shared_controls.moc"
