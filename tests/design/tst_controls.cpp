/*
 * Drives the painted controls through their states and checks the colours, borders, opacity and
 * sizes they report. Before each test, init builds a new window with one control of each sort, and
 * find fetches them by object name. Pointer states come from events sent straight to a widget,
 * focus from setFocus or the Tab key. Reduced motion is expected to be on, so state changes can be
 * read at once; the one test that needs animation turns it off and on again.
 */
#include "Screenshot.h"
#include "TabCycle.h"

#include "design/CheckBox.h"
#include "design/LinkButton.h"
#include "design/MenuPicker.h"
#include "design/PlainScrollArea.h"
#include "design/PrimaryButton.h"
#include "design/ScrivetFonts.h"
#include "design/SecondaryButton.h"
#include "design/Switch.h"
#include "design/TextField.h"
#include "design/core/ControlLook.h"
#include "design/core/Motion.h"
#include "design/core/Palette.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace scrivet;

namespace {

// Sends the enter event directly, without moving the real pointer. sendEvent delivers before it
// returns, so the hover state can be checked on the next line.
void hover(QWidget *widget)
{
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(widget, &event);
}

// Undoes hover in the same direct way; a widget stays hovered until this is sent.
void unhover(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

// The painted buttons, text field and check box, found by object name, in
// each of their states.
class ControlsTest : public QObject {
    Q_OBJECT

private:
    // Owns the window and, through it, every control. Each init replaces it, so a pointer from
    // find must not be kept from one test to the next.
    std::unique_ptr<QWidget> m_window;

    // Matches both type and object name. A miss ends the whole run through qFatal, so callers can
    // use the result without a null check.
    template <typename T>
    T *find(const char *name)
    {
        auto *found = m_window->findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no widget named %s", name);
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        ScrivetFonts::registerApplicationFonts();
        // Later tests read borders right after a change, which works only without animation.
        // Checking it here stops the run early instead of letting them fail one by one.
        QVERIFY(reduceMotion());
    }

    // Qt Test calls this before each test function, so disabled, pressed or checked states don't
    // carry over.
    void init()
    {
        m_window = std::make_unique<QWidget>();
        auto *row = new QHBoxLayout(m_window.get());
        // The name set here is what find looks for, and the layout hands the widget to the window,
        // which deletes it.
        auto add = [&](QWidget *w, const char *name) {
            w->setObjectName(QString::fromLatin1(name));
            row->addWidget(w);
        };
        add(new PrimaryButton(QStringLiteral("Start")), "primary");
        add(new SecondaryButton(QStringLiteral("Cancel")), "secondary");
        add(new LinkButton(QStringLiteral("Open")), "link");
        add(new LinkButton(QStringLiteral("Delete"), ButtonRole::destructive), "destructiveLink");
        add(new TextField, "field");
        add(new CheckBox(QStringLiteral("Include mechanics")), "checkbox");
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void primaryStates()
    {
        auto *button = find<PrimaryButton>("primary");
        QCOMPARE(button->currentFill(), Palette::accent());
        hover(button);
        QCOMPARE(button->currentFill(), Palette::accentHover());
        button->setDown(true);
        // Pressed wins over hovered: the pointer is still over the button, but the fill is the
        // deep accent.
        QCOMPARE(button->currentFill(), Palette::accentDeep());
        button->setDown(false);
        button->setEnabled(false);
        // Disabled wins over hovered: no leave event has been sent, yet the fill is back to the
        // resting accent, and the opacity alone marks the state.
        QCOMPARE(button->currentFill(), Palette::accent());
        QCOMPARE(ControlLook::buttonOpacity(button->controlState()), 0.45);
        unhover(button);
        // A disabled button still has to take note of the pointer leaving, or it would look
        // hovered once it is enabled again.
        QVERIFY(!button->isHovering());
        test::screenshot(m_window.get(), QStringLiteral("design-controls"));
    }

    void secondaryPressedUnderThePointer()
    {
        auto *button = find<SecondaryButton>("secondary");
        QCOMPARE(button->currentBorder().color, Palette::hairline());
        hover(button);
        // Pressing comes on top of hovering here, so the fill and border below belong to both
        // states together.
        button->setDown(true);
        QCOMPARE(button->currentFill(), Palette::hairline());
        QCOMPARE(button->currentBorder().color, Palette::inkMuted());
    }

    void linkStatesAndPointer()
    {
        auto *link = find<LinkButton>("link");
        auto *destructive = find<LinkButton>("destructiveLink");
        QCOMPARE(link->currentTextColor(), Palette::accent());
        // The destructive role changes the resting colour only; underline and pressed opacity are
        // then checked on this link as well.
        QCOMPARE(destructive->currentTextColor(), Palette::ochreDeep());
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(!link->isUnderlined());
        hover(destructive);
        QVERIFY(destructive->isUnderlined());
        destructive->setDown(true);
        QCOMPARE(destructive->currentOpacity(), 0.65);
        destructive->setDown(false);

        link->setEnabled(false);
        hover(link);
        // A disabled link is marked by its muted colour alone. Its opacity stays at 1.0, unlike
        // the primary button's 0.45, and hovering adds no underline.
        QCOMPARE(link->currentTextColor(), Palette::inkMuted());
        QVERIFY(!link->isUnderlined());
        QCOMPARE(link->currentOpacity(), 1.0);
        // The pointing hand is removed rather than replaced by an arrow, so the link takes its
        // parent's cursor again.
        QVERIFY(!link->testAttribute(Qt::WA_SetCursor));
    }

    void clicksRunOnlyWhenEnabled()
    {
        auto *button = find<PrimaryButton>("primary");
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        button->setEnabled(false);
        QTest::mouseClick(button, Qt::LeftButton);
        // The count is still 1 from the first click; the second one must not reach the signal.
        QCOMPARE(clicked.count(), 1);
    }

    void callersFontKeepsThePadding()
    {
        auto *button = find<PrimaryButton>("primary");
        QFont large = button->font();
        large.setPixelSize(20);
        button->setFont(large);
        const QFontMetricsF metrics(large);
        // The padding is a total for both sides, 12 in height and 28 in width, added before
        // rounding. A text height of 24.4 gives 36.4 and so 36. Measuring with the new font shows
        // that the hint follows it while the padding stays fixed.
        QCOMPARE(button->sizeHint().height(), qRound(metrics.height() + 12));
        QCOMPARE(button->sizeHint().width(), qRound(metrics.horizontalAdvance(button->text()) + 28));
    }

    void buttonsCarryNamesAndRoles()
    {
        for (const char *name : {"primary", "secondary", "link", "checkbox"}) {
            // Looked up as plain widgets, since the list mixes buttons with a check box and only
            // what QWidget offers is needed.
            auto *widget = find<QWidget>(name);
            QVERIFY(!widget->accessibleName().isEmpty());
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(widget);
            QVERIFY(a);
            QVERIFY(a->role() == QAccessible::Button || a->role() == QAccessible::CheckBox);
        }
    }

    void fieldFocusBorder()
    {
        auto *field = find<TextField>("field");
        QCOMPARE(field->currentBorder(), ControlLook::fieldBorder(false));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        // Reduce motion is on in tests: the border changes at once.
        QCOMPARE(field->currentBorder(), (Stroke{Palette::accentDeep(), 1.5}));
        // The focus has to go to another widget for the field to lose it, and the border must then
        // return to the thin hairline.
        find<PrimaryButton>("primary")->setFocus();
        QTRY_VERIFY(!field->hasFocus());
        QCOMPARE(field->currentBorder(), (Stroke{Palette::hairline(), 1}));
        // With the native frame off, these margins are what keep the text clear of the border the
        // field paints.
        QCOMPARE(field->textMargins(), QMargins(7, 4, 7, 4));
        QVERIFY(!field->hasFrame());
    }

    void fieldFocusAnimatesWithMotion()
    {
        // The motion setting belongs to the whole process, not to this window, so the test
        // switches it back on at the end for those that follow.
        setReduceMotion(false);
        auto *field = find<TextField>("field");
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        // Straight after the focus arrives the border must still be on its way; the next line then
        // polls until it reaches the final stroke.
        QVERIFY(field->currentBorder() != ControlLook::fieldBorder(true));
        QTRY_COMPARE(field->currentBorder(), ControlLook::fieldBorder(true));
        setReduceMotion(true);
    }

    // Every control the Tab key stops at shows that the keyboard is there.
    void everyStopShowsTheFocus()
    {
        // The picker gets an entry so that it has something to show and choose.
        auto *picker = new MenuPicker;
        picker->addEntry(QStringLiteral("Assignment"));
        picker->setObjectName(QStringLiteral("picker"));
        auto *toggle = new Switch(QStringLiteral("Edit text"));
        toggle->setObjectName(QStringLiteral("switch"));
        for (QWidget *control : {static_cast<QWidget *>(picker), static_cast<QWidget *>(toggle)}) {
            m_window->layout()->addWidget(control);
            // The window is already on screen, so controls added now are shown explicitly before
            // the walk starts.
            control->show();
        }
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        const QList<test::TabStop> stops = test::walkTabCycle(m_window.get());
        // Six controls from init plus the picker and the switch. A control added to init changes
        // this number.
        QCOMPARE(stops.size(), 8);
        const QStringList unseen = test::stopsShowingNoFocus(stops);
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QStringLiteral(", "))));
    }

    // A scroll area's ring runs along its whole edge, over the scroll bar
    // it shows once its page grows too.
    void aScrollAreasRingRunsOverItsScrollBar()
    {
        QScrollArea *area = plainScrollArea(QStringLiteral("area"), m_window.get());
        auto *page = new QWidget;
        area->setWidget(page);
        // An empty page fits into 160 by 120, so the area starts without a scroll bar and takes
        // the focus in that state.
        area->setFixedSize(160, 120);
        m_window->layout()->addWidget(area);
        area->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Each Tab goes to whichever widget has the focus, or to the window when none has. The
        // limit of 20 leaves room for the six controls ahead of the area and ends the loop if it
        // is never reached.
        for (int press = 0; press < 20 && !area->hasFocus(); ++press)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_window.get(), Qt::Key_Tab);
        QVERIFY(area->hasFocus());
        QVERIFY(!area->verticalScrollBar()->isVisible());
        // Grows the page far beyond the 120 pixel height while the area keeps the focus, so the
        // ring has to adapt to a bar that appears later.
        page->setMinimumHeight(2000);
        QTRY_VERIFY(area->verticalScrollBar()->isVisible());
        const QImage picture = area->grab().toImage();
        const QRgb ring = ControlLook::fieldBorder(true).color.rgb();
        // Both points lie where the scroll bar now sits: the right edge at half height, (159, 60),
        // and the top edge a little in from the corner, (154, 0). They index the picture directly,
        // which assumes one picture pixel per widget unit.
        for (const QPoint &edge : {QPoint(area->width() - 1, area->height() / 2), QPoint(area->width() - 6, 0)})
            QCOMPARE(picture.pixelColor(edge).rgb(), ring);
    }

    void checkBoxTogglesFromItsLabel()
    {
        auto *box = find<CheckBox>("checkbox");
        // The interface is fetched once and asked again after the click, so it must report the
        // live state and not a copy from when it was created.
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(box);
        QCOMPARE(a->text(QAccessible::Value), QStringLiteral("off"));
        // A click on the label text, well to the right of the box.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 5, box->height() / 2));
        QVERIFY(box->isChecked());
        QCOMPARE(a->text(QAccessible::Value), QStringLiteral("on"));
        QVERIFY(a->state().checked);
        QCOMPARE(box->boxRect().size(), QSizeF(14, 14));
        // The box has to lie within the widget's height, or its outline would be cut off when
        // painted.
        QVERIFY(box->boxRect().top() >= 0);
        QVERIFY(box->boxRect().bottom() <= box->height());
        test::screenshot(box, QStringLiteral("design-checkbox-on"));
    }
};

QTEST_MAIN(ControlsTest)
#include "tst_controls.moc"
