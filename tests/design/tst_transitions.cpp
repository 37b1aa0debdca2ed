/*
 * Plays the shared transitions on small windows and checks the state right after each call as well
 * as the one they end in. Playing needs motion switched on and an exposed window, so tests that
 * expect it set both up before the call. Ends are awaited by polling through the event loop, while
 * the arrival is frozen half way and measured from its pixels. Each test picks its own motion
 * setting, and the shared cleanup reduces motion again.
 */
#include "design/Transitions.h"
#include "design/core/Motion.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWidget>

using namespace scrivet;

namespace {

// A red block of a set size, to follow where an arrival paints it.
class ArrivingBlock final : public QWidget {
public:
    // The arrival test's numbers rest on this size: half the height is 20 and five quarters of the
    // width is 125.
    QSize sizeHint() const override { return {100, 40}; }

protected:
    // Solid red at full strength, so any paler pixel on a white window shows how far the fade has
    // come.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::red); }
};

} // namespace

// The screens' shared motion: it plays while the window is on screen and
// reduce motion is off, lands in the requested state, and under reduce
// motion sets that state at once.
class TransitionsTest : public QObject {
    Q_OBJECT

    struct Window {
        QWidget window;
        // Created without a parent; adding it to the window's layout makes it a child of the
        // window, which then deletes it.
        QWidget *child = new QWidget;
        // The window is shown but not waited for. A test that expects motion has to wait for
        // exposure itself.
        Window()
        {
            auto *column = new QVBoxLayout(&window);
            child->setMinimumSize(40, 30);
            column->addWidget(child);
            window.resize(200, 200);
            window.show();
        }
    };

private slots:
    // QtTest calls this after each test function and data row, failed ones too, so motion switched
    // on by one never leaks into the next.
    void cleanup() { setReduceMotion(true); }

    void reduceMotionSetsTheEndAtOnce_data()
    {
        QTest::addColumn<bool>("slide");
        QTest::newRow("fade") << false;
        QTest::newRow("fade and slide") << true;
    }
    void reduceMotionSetsTheEndAtOnce()
    {
        QFETCH(bool, slide);
        setReduceMotion(true);
        Window w;
        // Hidden first, because asking for a state the widget is already in would prove nothing.
        w.child->hide();
        slide ? transitions::fadeAndSlide(w.child, true, 180) : transitions::fade(w.child, true, 180);
        QVERIFY(!transitions::isPlaying(w.child));
        QVERIFY(!w.child->isHidden());
        QVERIFY(!w.child->graphicsEffect());
        // The slide works on the maximum height, so the widget must be left with Qt's default,
        // meaning no limit.
        QCOMPARE(w.child->maximumHeight(), QWIDGETSIZE_MAX);
        slide ? transitions::fadeAndSlide(w.child, false, 180) : transitions::fade(w.child, false, 180);
        QVERIFY(w.child->isHidden());

        // Lies outside the eased range of 0 to 1, so it can't be mistaken for a delivered value.
        double last = -1;
        int steps = 0;
        transitions::ease(&w.window, "test", 0, 1, 600, QEasingCurve::InOutQuad, [&](double value) {
            last = value;
            ++steps;
        });
        // The callback runs once, with the end value, before ease() returns; the 600 milliseconds
        // are not waited for.
        QCOMPARE(steps, 1);
        QCOMPARE(last, 1.0);
    }

    void withMotionItPlaysAndLandsInTheEndState_data()
    {
        QTest::addColumn<bool>("slide");
        QTest::newRow("fade") << false;
        QTest::newRow("fade and slide") << true;
    }
    void withMotionItPlaysAndLandsInTheEndState()
    {
        QFETCH(bool, slide);
        setReduceMotion(false);
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.child->hide();
        slide ? transitions::fadeAndSlide(w.child, true, 60) : transitions::fade(w.child, true, 60);
        QVERIFY(transitions::isPlaying(w.child));
        QVERIFY(!w.child->isHidden());
        // The fade borrows the widget's graphics effect while it plays and has to remove it at the
        // end, as the later check for none shows.
        QVERIFY(qobject_cast<QGraphicsOpacityEffect *>(w.child->graphicsEffect()));
        QTRY_VERIFY(!transitions::isPlaying(w.child));
        QVERIFY(!w.child->isHidden());
        QVERIFY(!w.child->graphicsEffect());
        QCOMPARE(w.child->maximumHeight(), QWIDGETSIZE_MAX);

        // Going again while going: the newest request wins.
        slide ? transitions::fadeAndSlide(w.child, false, 60) : transitions::fade(w.child, false, 60);
        QVERIFY(transitions::isPlaying(w.child));
        // Reverses the hide before the event loop has run again. The hide's own ending must not
        // come through afterwards and leave the widget hidden.
        slide ? transitions::fadeAndSlide(w.child, true, 60) : transitions::fade(w.child, true, 60);
        QTRY_VERIFY(!transitions::isPlaying(w.child));
        QVERIFY(!w.child->isHidden());
        slide ? transitions::fadeAndSlide(w.child, false, 60) : transitions::fade(w.child, false, 60);
        QTRY_VERIFY(w.child->isHidden());

        QList<double> values;
        transitions::ease(&w.window, "test", 0, 1, 60, QEasingCurve::InOutQuad,
                          [&](double value) { values.append(value); });
        QTRY_COMPARE(values.last(), 1.0);
        // More than two values means that steps in between were delivered, not just a start and an
        // end.
        QVERIFY(values.size() > 2);
    }

    void scrollEasesUnlessMotionIsReduced()
    {
        Window w;
        auto *bar = new QScrollBar(Qt::Vertical, w.child);
        bar->setRange(0, 1000);
        setReduceMotion(true);
        transitions::scroll(bar, 600, 300);
        QCOMPARE(bar->value(), 600);

        setReduceMotion(false);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        transitions::scroll(bar, 100, 120);
        // Still at 600 right after the call: the bar moves only once the event loop runs, which
        // the retrying comparison below lets it do.
        QCOMPARE(bar->value(), 600);
        QTRY_COMPARE(bar->value(), 100);
    }

    // An arrival comes in from the trailing edge, grown from the given part
    // of its size about its leading edge and faded; under reduce motion it
    // stands at once.
    void anArrivalComesInFromTheTrailingEdge()
    {
        QWidget window;
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::white);
        window.setPalette(palette);
        auto *column = new QVBoxLayout(&window);
        auto *block = new ArrivingBlock;
        // The alignment keeps the block at its size hint of 100 × 40; without it the layout would
        // stretch the block across the window.
        column->addWidget(block, 0, Qt::AlignLeft | Qt::AlignTop);
        column->addStretch(1);
        window.resize(300, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        setReduceMotion(true);
        block->hide();
        transitions::arrive(block, 400, QEasingCurve::OutCubic, 0.96);
        QVERIFY(!transitions::isPlaying(block));
        QVERIFY(block->isVisible());
        QVERIFY(!block->graphicsEffect());

        setReduceMotion(false);
        block->hide();
        transitions::arrive(block, 400, QEasingCurve::Linear, 0.5);
        QVERIFY(transitions::isPlaying(block));
        auto *animation = block->findChild<QVariantAnimation *>();
        QVERIFY(animation);
        // Paused so that it can't move on while it is measured. At 200 of 400 milliseconds a
        // linear curve stands at exactly one half.
        animation->pause();
        animation->setCurrentTime(200);
        // Applies the pending layout now, so the geometry read next belongs to the half-way state.
        window.layout()->activate();
        const QRect at = block->geometry();
        // The room the block takes in the column opens along with the arrival: half of 40 is 20.
        QCOMPARE(at.height(), 20);
        const QImage half = window.grab().toImage();
        // Half way: moved half its width toward the trailing edge, three
        // quarters of its size, at half strength.
        const QColor left = half.pixelColor(at.left() + 10, at.center().y());
        // The picture has moved 50 of its 100 pixels, so 10 pixels from the left the window's
        // white still shows.
        QCOMPARE(left, QColor(Qt::white));
        const QColor middle = half.pixelColor(at.left() + at.width() * 3 / 4, at.center().y());
        QCOMPARE(middle.red(), 255);
        // Red at half strength over white keeps red at 255 and brings green to about 128; the
        // range leaves room for rounding and scaling.
        QVERIFY(middle.green() > 100 && middle.green() < 160);
        // The scale runs from 0.5 to 1 and stands at 0.75, so the picture reaches from 50 to 50 +
        // 75 = 125. The samples at 121 and 129 fall on either side of that edge.
        const int trailing = at.left() + at.width() * 5 / 4;
        QVERIFY(half.pixelColor(trailing - 4, at.center().y()).green() < 160);
        QCOMPARE(half.pixelColor(trailing + 4, at.center().y()), QColor(Qt::white));
        QCOMPARE(half.pixelColor(at.left() + at.width() * 3 / 4, at.top() + 1), QColor(Qt::white));

        // Attached before the animation resumes, so its end can't be missed.
        QSignalSpy finished(animation, &QAbstractAnimation::finished);
        animation->resume();
        QVERIFY(finished.wait(2000));
        QVERIFY(!transitions::isPlaying(block));
        QVERIFY(!block->graphicsEffect());
        window.layout()->activate();
        const QImage end = window.grab().toImage();
        // Two pixels inside the leading edge, which was white half way, is now full red: the
        // shift, the scale and the fade are all gone.
        QCOMPARE(end.pixelColor(block->geometry().left() + 2, block->geometry().center().y()), QColor(Qt::red));
    }

    // A widget's own maximum height is back once an unroll or a fade ends.
    void theWidgetsOwnMaximumHeightStays()
    {
        setReduceMotion(false);
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.child->setMaximumHeight(30);
        w.child->hide();
        transitions::fadeAndSlide(w.child, true, 60);
        // The limit used for unrolling must stay within the widget's own 30, even while it plays.
        QVERIFY(w.child->maximumHeight() <= 30);
        transitions::fadeAndSlide(w.child, false, 60);
        // Three requests follow each other without the event loop running. The height to restore
        // has to be the widget's own 30, not the passing limit set by an interrupted unroll.
        transitions::fadeAndSlide(w.child, true, 60);
        QTRY_VERIFY(!transitions::isPlaying(w.child));
        QCOMPARE(w.child->maximumHeight(), 30);
        transitions::reappear(w.child, 60);
        // Reappearing plays on a widget that is already shown and leaves its height limit alone
        // from the start, not just at the end.
        QCOMPARE(w.child->maximumHeight(), 30);
        QTRY_VERIFY(!transitions::isPlaying(w.child));
        QCOMPARE(w.child->maximumHeight(), 30);
    }

    void aStateAlreadyReachedDoesNotPlay()
    {
        setReduceMotion(false);
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // The child is already visible, so nothing plays even though motion is on and the window
        // is exposed.
        transitions::fade(w.child, true, 60);
        QVERIFY(!transitions::isPlaying(w.child));
    }
};

QTEST_MAIN(TransitionsTest)
#include "tst_transitions.moc"
