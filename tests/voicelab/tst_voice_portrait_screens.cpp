/*
 * Drives the Voice Lab's portrait and hunch screens as a writer would, with clicks, keys and
 * hover, and checks the widgets, the models and the store behind them. Most tests fill the store
 * through populated() or keepReading(), build the view with openPortrait(), act on it, then call
 * settle() so that queued redraws and deletions have happened before the next check. Redraws
 * replace widgets, so pointers taken before an action go stale and are looked up again by object
 * name. init() gives each test a new store and a clock set after the evidence was recorded, and
 * cleanup() tears the window down before that store. Several tests also save pictures of the
 * screen at the points of interest.
 */
#include "../workspace/VoiceLabFakes.h"
#include "ScreenFixture.h"
#include "Screenshot.h"
#include "design/AlertSheet.h"
#include "design/CheckBox.h"
#include "design/FocusRing.h"
#include "design/MenuPlacement.h"
#include "design/ScrivetFonts.h"
#include "design/core/Palette.h"
#include "model/voice/VoiceProfile.h"
#include "model/voice/VoiceSittingContent.h"
#include "shell/parts/ScreenRegistry.h"
#include "voicelab/VoiceAxisGuideView.h"
#include "voicelab/VoiceAxisRow.h"
#include "voicelab/VoiceLabCorrectionSheet.h"
#include "voicelab/VoiceLabHunchView.h"
#include "voicelab/VoiceLabPortraitView.h"
#include "voicelab/VoiceLabScreens.h"
#include "voicelab/VoiceLabStyle.h"
#include "voicelab/VoiceLabView.h"
#include "voicelab/VoicePortraitParts.h"
#include "voicelab/VoiceVerdictPicker.h"
#include "voicelab/models/VoiceLabCorrectionModel.h"
#include "voicelab/models/VoiceLabRouterModel.h"
#include "workspace/WorkspaceVoice.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolTip>
#include <QVBoxLayout>
#include <map>

using namespace scrivet;
using namespace scrivet::test;
using EvidenceKind = VoiceEvidenceItem::Kind;

namespace {

// The portrait and hunch windows are resized to this and windowScreenshot() is given the same
// size, so the pictures match the layout that was tested.
const QSize windowSize(1440, 900);

// Builds one piece of evidence. The source follows from the kind: write evidence counts as an
// upload, anything else as the writer's own sentence. The item is dated at(1), before the at(3)
// that init() puts on the clock, so it lies in the past when the portrait is built. Leaving out
// the mode ties the item to no kind of writing.
VoiceEvidenceItem item(VoiceAxis axis, EvidenceKind kind, double position, const QString &source,
                       std::optional<Mode> mode = std::nullopt, const QString &sentence = QStringLiteral("A line."))
{
    VoiceEvidenceItem i;
    i.axis = axis;
    i.kind = kind;
    i.source = kind == EvidenceKind::write ? VoiceEvidenceItem::Source::upload : VoiceEvidenceItem::Source::ownSentence;
    i.position = position;
    i.mode = mode;
    i.recordedAt = WorkspaceFixture::at(1);
    i.sourceID = source;
    i.sentences = {sentence};
    return i;
}

// Takes the lines in turn and starts again after the fourth, so prose(3) is the first three joined
// by spaces and prose(5) would end on the first line again. Zero gives an empty string.
QString prose(int sentences)
{
    static const QStringList lines{
        QStringLiteral("The harbour was quiet that morning and the boats waited."),
        QStringLiteral("I walked along the wall and counted the gulls twice."),
        QStringLiteral("Nobody came to open the shop before the bell rang."),
        QStringLiteral("We ate bread on the steps and watched the harbour fill."),
    };
    QStringList out;
    for (int i = 0; i < sentences; ++i)
        out.append(lines[i % lines.size()]);
    return out.join(u' ');
}

// A reading with its parts filled in, so the written face has something to draw in each. It is
// dated at(2), after the evidence at at(1) and before the clock at at(3). The exemplar "Nobody
// spoke." is also the sentence of the first item in populated().
VoicePortraitReading richReading()
{
    VoicePortraitReading r;
    r.generatedAt = WorkspaceFixture::at(2);
    r.headline = QStringLiteral("Plain, close, and quietly sure of itself");
    r.portrait = {QStringLiteral("You write short, level sentences and let the nouns carry the weight. When a claim "
                                 "matters you say it once and move on."),
                  QStringLiteral("You hold the reader at arm's length in argument and let them in when you tell a "
                                 "story.")};
    r.signatureMoves = {{QStringLiteral("The late turn"),
                         QStringLiteral("A paragraph runs level, then turns on its last sentence."),
                         QStringLiteral("And then he counted them silently.")},
                        {QStringLiteral("Counting"), QStringLiteral("Numbers stand in for feeling."), QString()}};
    r.avoids = {QStringLiteral("Adjectives stacked two deep."), QStringLiteral("Rhetorical questions.")};
    r.reach = QStringLiteral("Toward longer, rolling sentences that take a breath in the middle.");
    r.brief.summary = QStringLiteral("Plain, close, short sentences.");
    r.brief.diction = QStringLiteral("Concrete nouns, few adjectives.");
    r.brief.rhythm = QStringLiteral("Short and level.");
    r.brief.dos = {QStringLiteral("Name the thing."), QStringLiteral("End on the turn.")};
    r.brief.byMode = {{QStringLiteral("narrative"), QStringLiteral("Warmer, closer.")}};
    r.brief.exemplars = {QStringLiteral("Nobody spoke.")};
    return r;
}

} // namespace

// Qt Test runs all the test slots on one object, so what one test leaves in these members would
// reach the next. init() and cleanup() therefore renew or reset them around each test, and around
// each data row of a test that has them.
class TestVoicePortraitScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<ScreenFixture> m_fixture;
    // Owns the view under test through Qt's parent and child tree. It must go before m_fixture,
    // because the view works on the fixture's store. cleanup() does so explicitly, and the order
    // of declaration gives the same result on destruction.
    std::unique_ptr<QWidget> m_window;
    int m_bringPages = 0;
    int m_finish = 0;
    // Whether the sheet was still up at the moment the view asked for the pages. It has to be
    // noted inside the callback, since after the click the order of the two steps can no longer be
    // seen.
    bool m_sheetOpenAtBringPages = false;
    // Becomes null by itself when the window deletes the view, so the callback can test it before
    // use. It is set only after the view is constructed, which is why the callback reads this
    // member and not the local pointer.
    QPointer<VoiceLabPortraitView> m_view;
    // Both accessors reach through m_fixture, so they are valid only between init() and cleanup().
    WorkspaceStore &workspace() { return m_fixture->workspace(); }
    WorkspaceVoice &voice() { return workspace().voice(); }

    // Shows a portrait view in a window of its own, and settles it so that work queued by the
    // first showing does not count as a result of the test's action. Fill the store before calling
    // this, as the tests do, so that the first drawing already shows the data. The window owns the
    // returned view, so the pointer is good until cleanup().
    VoiceLabPortraitView *openPortrait()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(windowSize);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        VoiceLabPortraitView::Callbacks callbacks;
        callbacks.onBringPages = [this] {
            ++m_bringPages;
            m_sheetOpenAtBringPages = m_view && m_view->correctionSheet();
        };
        callbacks.onFinishSitting = [this] { ++m_finish; };
        // The view gets the fixture's clock, so a test can move time by hand, and a fixed UTC time
        // zone, so that dates do not depend on the machine.
        auto *view = new VoiceLabPortraitView(workspace(), m_fixture->clock(), callbacks, QTimeZone::utc());
        m_view = view;
        layout->addWidget(view);
        m_window->show();
        settle();
        return view;
    }

    // A writer with marks on most axes, one core hunch and an analytical gap.
    // With `overDays`, the items were recorded days apart, so their weights age apart.
    void populated(bool overDays = false)
    {
        using M = Mode;
        // Fifteen items on seven axes. Plain and ornate is the core hunch: written at 22 and 28, a
        // mean of 25, and reached for at 74 and 80, a mean of 77. Hedged and committed holds the
        // analytical gap: written at 30 and 35 in analytical work but 62 in narrative, against a
        // reach of 82 and 86. Tests rely on these numbers, so moving a position can change which
        // gap the screen offers.
        std::vector<VoiceEvidenceItem> items{
            {item(VoiceAxis::plainOrnate, EvidenceKind::write, 22, QStringLiteral("s1"), std::nullopt,
                  QStringLiteral("Nobody spoke.")),
             item(VoiceAxis::plainOrnate, EvidenceKind::write, 28, QStringLiteral("s2")),
             item(VoiceAxis::plainOrnate, EvidenceKind::reach, 74, QStringLiteral("p1")),
             item(VoiceAxis::plainOrnate, EvidenceKind::reach, 80, QStringLiteral("p2")),
             item(VoiceAxis::clippedRolling, EvidenceKind::write, 30, QStringLiteral("s1")),
             item(VoiceAxis::clippedRolling, EvidenceKind::reach, 33, QStringLiteral("p3")),
             item(VoiceAxis::concreteAbstract, EvidenceKind::write, 40, QStringLiteral("s1")),
             item(VoiceAxis::compressedUnfolded, EvidenceKind::write, 55, QStringLiteral("s2")),
             item(VoiceAxis::hedgedCommitted, EvidenceKind::write, 30, QStringLiteral("s1"), M::analytical),
             item(VoiceAxis::hedgedCommitted, EvidenceKind::write, 35, QStringLiteral("s2"), M::analytical),
             item(VoiceAxis::hedgedCommitted, EvidenceKind::write, 62, QStringLiteral("s3"), M::narrative),
             item(VoiceAxis::hedgedCommitted, EvidenceKind::reach, 82, QStringLiteral("p4")),
             item(VoiceAxis::hedgedCommitted, EvidenceKind::reach, 86, QStringLiteral("p5")),
             item(VoiceAxis::coolWarm, EvidenceKind::write, 60, QStringLiteral("s3"), M::narrative),
             item(VoiceAxis::formalConversational, EvidenceKind::write, 45, QStringLiteral("s1"), M::analytical)}};
        // Item i is set back by 3 × i days and a further 1234 seconds: the first by 1234 seconds
        // only, the last, i = 14, by 42 days and 1234 seconds. The cast to qint64 comes before the
        // minus sign because negating the unsigned index would wrap round to a huge number.
        for (size_t i = 0; overDays && i < items.size(); ++i)
            items[i].recordedAt = items[i].recordedAt.addSecs(-qint64(i) * 86400 * 3 - 1234);
        voice().replaceVoiceEvidence({}, items);
    }

    // Puts a finished reading in the store without running a writer. A reading hangs on a profile,
    // so when there is none yet, saving a decision brings one into being, with the side effect
    // that the introduction counts as dismissed. A QVERIFY that fails in here returns from this
    // helper only; the calling test goes on to its next line.
    void keepReading(const VoicePortraitReading &reading)
    {
        if (!voice().fetchVoiceProfile())
            QVERIFY(voice().updateVoiceDecisions([](VoiceDecisions &d) { d.introDismissed = true; }));
        // Fetched again, not reused from the test above, because the profile may have been created
        // only by the line in between.
        voice().fetchVoiceProfile()->setReading(reading);
    }

    // Runs what the last action queued, deferred deletions included.
    static void settle()
    {
        // The order matters: the queued redraw runs first and may call deleteLater() on old
        // widgets, and only then are those deletions carried out. processEvents() alone would
        // leave them waiting, because the tests run outside any event loop that could deliver a
        // deferred delete.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The whole main column, as tall as it runs.
    void fullPage(VoiceLabPortraitView *view, const QString &name)
    {
        // When the column is not found no picture is taken and the test carries on, so this is no
        // check that the column exists.
        if (QWidget *main = view->findChild<QWidget *>(QStringLiteral("portraitMain")))
            screenshot(main, name);
    }

private slots:
    // Qt Test calls this once before the first init(), so the fonts are there before any widget
    // measures or paints text.
    void initTestCase() { ScrivetFonts::registerApplicationFonts(); }
    // Each test starts from a new fixture. The clock stands at at(3), later than the evidence from
    // item() and the reading from richReading(). The counters are set back by hand because the
    // test object itself is reused.
    void init()
    {
        m_fixture = std::make_unique<ScreenFixture>();
        m_fixture->clock().set(WorkspaceFixture::at(3));
        m_bringPages = 0;
        m_finish = 0;
        m_sheetOpenAtBringPages = false;
    }
    // Runs after a failed test too. The window goes first because its view still refers to the
    // store, which the fixture takes with it.
    void cleanup()
    {
        m_window.reset();
        m_fixture.reset();
    }

    // Builds the screen through the registry, as opposed to the other tests, which construct their
    // views directly. The types are checked without settling in between, so the router must have
    // swapped its screen by the time show() returns.
    void theRouterShowsThePortraitAndTheHunch()
    {
        ScreenRegistry registry;
        registerVoiceLabScreens(registry);
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        ScreenWidget *screen = registry.makeScreen(ContentScreen::voiceLab, m_fixture->screenContext());
        auto *router = qobject_cast<VoiceLabView *>(screen);
        // Adding the screen to the layout gives it to the window, which from then on deletes it.
        layout->addWidget(screen);
        m_window->show();
        router->model().show(VoiceLabScreen::of(VoiceLabScreen::Kind::portrait));
        QVERIFY(qobject_cast<VoiceLabPortraitView *>(router->screenWidget()));
        router->model().show(VoiceLabScreen::of(VoiceLabScreen::Kind::hunch));
        QVERIFY(qobject_cast<VoiceLabHunchView *>(router->screenWidget()));
    }

    // The written portrait with the brief open, a hunch in the margin, and
    // the marks; then the analytical kind picked.
    void theWrittenPortrait()
    {
        populated();
        keepReading(richReading());
        VoiceLabPortraitView *view = openPortrait();
        QVERIFY(view->findChild<QWidget *>(QStringLiteral("writtenPortrait")));
        QVERIFY(!view->findChild<QWidget *>(QStringLiteral("readingCard")));
        QCOMPARE(view->findChild<QLabel *>(QStringLiteral("gapEyebrow"))->accessibleName(),
                 QStringLiteral("A hunch, in pencil"));
        QVERIFY(windowScreenshot(m_window.get(), windowSize, QStringLiteral("voicelab-portrait-written")));
        // Setting the model and calling redrawNow() draws the page there and then, so the lookup
        // that follows need not wait for the event loop.
        view->model().setShowBrief(true);
        view->redrawNow();
        QVERIFY(view->findChild<QWidget *>(QStringLiteral("briefTable")));
        fullPage(view, QStringLiteral("voicelab-portrait-written-page"));
        view->model().setMode(Mode::analytical);
        view->redrawNow();
        fullPage(view, QStringLiteral("voicelab-portrait-analytical-page"));
        // The brief stays open while the screen lives.
        QVERIFY(view->findChild<QWidget *>(QStringLiteral("briefTable")));
    }

    // The reading card while a slow writer works, then the invitation with
    // the failure note once it fails.
    void theReadingAndUnwrittenFaces()
    {
        // The held writer keeps its request open until the test answers it, which makes the
        // reading state last long enough to be checked and pictured.
        populated();
        auto writer = std::make_shared<HeldPortraitWriter>();
        workspace().setVoicePortraitWriter(writer);
        voice().addAdmiredPassage(prose(3), QStringLiteral("A"));
        VoiceLabPortraitView *view = openPortrait();
        QVERIFY(view->findChild<QWidget *>(QStringLiteral("unwrittenPortrait")));
        QTest::mouseClick(view->findChild<QAbstractButton *>(QStringLiteral("writeMyPortrait")), Qt::LeftButton);
        // The QTRY checks run the event loop until they hold or time out. They are needed because
        // the request and the card may come only after the click has returned.
        QTRY_COMPARE(writer->calls.count(), 1);
        QTRY_VERIFY(view->findChild<QWidget *>(QStringLiteral("readingCard")));
        QVERIFY(windowScreenshot(m_window.get(), windowSize, QStringLiteral("voicelab-portrait-reading")));
        // Fails the first request, index 0, which the check above showed to be the only one so
        // far. The screen must then go back to the invitation by itself.
        writer->calls.fail(0);
        QTRY_VERIFY(view->findChild<QWidget *>(QStringLiteral("unwrittenPortrait")));
        QVERIFY(windowScreenshot(m_window.get(), windowSize, QStringLiteral("voicelab-portrait-unwritten")));
    }

    // A verdict click stores the verdict and the screen is drawn again from
    // the store within the same turn of the event loop.
    void aVerdictRedrawsAtOnce()
    {
        populated();
        VoiceLabPortraitView *view = openPortrait();
        auto *row = view->findChild<QWidget *>(QStringLiteral("axisRow-plainOrnate"));
        auto *leave = row->findChild<QAbstractButton *>(QStringLiteral("verdict_Leave"));
        QVERIFY(leave);
        // Counted after openPortrait() has settled, so the first drawing is already included and
        // only what the click causes is added.
        const int before = view->redrawCount();
        QTest::mouseClick(leave, Qt::LeftButton);
        // Asks the store and the builder directly, with the same clock the view uses, so this
        // proves the verdict was saved and not merely painted.
        const auto gaps =
            PortraitBuilder::build(voice().voiceEvidenceItems(), voice().voiceDecisions(), m_fixture->clock().now())
                .gaps;
        QVERIFY(std::any_of(gaps.begin(), gaps.end(), [](const PortraitBuilder::Gap &g) {
            return g.axis == VoiceAxis::plainOrnate && g.verdict == VoiceVerdict::leave && g.verdictIsWriters;
        }));
        // Still the old count: the click only queues the redraw. Drawing within the click would
        // take away the button whose handler is running.
        QCOMPARE(view->redrawCount(), before);
        settle();
        // Exactly one more, so a single verdict may not set off several redraws.
        QCOMPARE(view->redrawCount(), before + 1);
        // The new picker shows the writer's verdict.
        row = view->findChild<QWidget *>(QStringLiteral("axisRow-plainOrnate"));
        QVERIFY(row->findChild<QAbstractButton *>(QStringLiteral("verdict_Leave"))->isChecked());
    }

    // A verdict click replaces only the row it changed: the other rows and
    // the rest of the main column stay the same widgets.
    // Also when the clock has moved on since the last redraw, which ages the
    // write evidence: the other rows' marks must not move by a rounding.
    void aVerdictReplacesOnlyItsRow_data()
    {
        // The three clock moves are 0, 1000 ms and 86,400 × 1000 = 86,400,000 ms, which is one
        // day.
        QTest::addColumn<qint64>("clockMovedMsecs");
        QTest::newRow("at once") << qint64(0);
        QTest::newRow("a second later") << qint64(1000);
        QTest::newRow("a day later") << qint64(86400) * 1000;
    }

    void aVerdictReplacesOnlyItsRow()
    {
        QFETCH(qint64, clockMovedMsecs);
        // When the clock is to move, the evidence is also spread over days. Items of different age
        // give weighted positions that can shift slightly as time passes, which is the case the
        // test is after; items of one age would shift alike.
        populated(clockMovedMsecs != 0);
        VoiceLabPortraitView *view = openPortrait();
        // Moved after the first drawing and before the click, so the redraw works from a later
        // time than the rows now on screen.
        m_fixture->clock().advance(clockMovedMsecs);
        auto *main = view->findChild<QWidget *>(QStringLiteral("portraitMain"));
        // The guarded pointers turn null when a row is deleted, so the check further down can tell
        // a kept row from a new one that bears the same name.
        std::map<QString, QPointer<QWidget>> rows;
        for (QWidget *row : main->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^axisRow-"))))
            rows[row->objectName()] = row;
        // Ten rows are expected although the evidence covers seven axes: an axis without marks has
        // its row too.
        QCOMPARE(rows.size(), std::size_t(10));
        QPointer<QWidget> clicked = rows.at(QStringLiteral("axisRow-plainOrnate"));
        QTest::mouseClick(clicked->findChild<QAbstractButton *>(QStringLiteral("verdict_Leave")), Qt::LeftButton);
        settle();
        QCOMPARE(view->findChild<QWidget *>(QStringLiteral("portraitMain")), main);
        // After settle() the old row must really be deleted, not just hidden or taken out of the
        // layout.
        QVERIFY(!clicked);
        for (const auto &[name, row] : rows) {
            if (name == QStringLiteral("axisRow-plainOrnate"))
                continue;
            // Two conditions: the old widget is still alive, and a lookup by name finds that very
            // widget. The second would catch a new row put in beside the old one.
            QVERIFY2(row && view->findChild<QWidget *>(name) == row, qPrintable(name));
        }
        // The new row stands where the old one stood and shows the verdict.
        auto *replaced = view->findChild<QWidget *>(QStringLiteral("axisRow-plainOrnate"));
        QVERIFY(replaced->findChild<QAbstractButton *>(QStringLiteral("verdict_Leave"))->isChecked());
        // The new row must sit directly above the clipped and rolling row. A row added at the end
        // of the column would pass the checks before this one but fail here.
        QCOMPARE(main->layout()->indexOf(replaced) + 1,
                 main->layout()->indexOf(view->findChild<QWidget *>(QStringLiteral("axisRow-clippedRolling"))));
        // One pass of the queued paint requests later, the screen (repainted
        // only where the redraw asked) shows what painting the whole window
        // afresh gives: the new margin too, not a blank column until a
        // later pass.
        QCoreApplication::sendPostedEvents();
        // grabWindow() takes what is on the screen, while grab() below paints the widgets anew. An
        // area the redraw forgot to repaint shows up as a difference between the two. Both are
        // turned into the same pixel format so that only the picture is compared.
        const QImage onScreen = m_window->screen()->grabWindow(m_window->winId()).toImage();
        QCOMPARE(onScreen.convertToFormat(QImage::Format_RGB32),
                 m_window->grab().toImage().convertToFormat(QImage::Format_RGB32));
        // The data rows would share one picture name, so only the first of them saves it.
        if (clockMovedMsecs == 0)
            QVERIFY(windowScreenshot(m_window.get(), windowSize, QStringLiteral("voicelab-portrait-verdict-left")));
    }

    // A row rebuilt under the focus hands it to the same control of the new
    // row, so the next Space acts on that row again and not on the one
    // below; a mouse press still shows no focus ring, a key press still does.
    void theFocusStaysOnTheRebuiltRow_data()
    {
        // The second column says how the control is worked and is also the expected answer to
        // whether a focus ring shows afterwards.
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("Leave clicked") << QStringLiteral("verdict_Leave") << false;
        QTest::newRow("Try pressed with Space") << QStringLiteral("verdict_Try") << true;
        QTest::newRow("guide opened with Space") << QStringLiteral("guideHeader") << true;
    }

    void theFocusStaysOnTheRebuiltRow()
    {
        QFETCH(QString, control);
        QFETCH(bool, byKeyboard);
        populated();
        VoiceLabPortraitView *view = openPortrait();
        // Keyboard focus belongs to the active window, so without this wait
        // QApplication::focusWidget() could be null and the checks would fail for the wrong
        // reason.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Looks the control up anew on each call, because the row and its children are replaced
        // during the test.
        const auto plainControl = [view, &control] {
            return view->findChild<QWidget *>(QStringLiteral("axisRow-plainOrnate"))
                ->findChild<QAbstractButton *>(control);
        };
        // Finds the scroll area whose content holds the row. Its position is noted before the
        // press, since moving the focus to a new widget must not make the column jump.
        QScrollArea *column = nullptr;
        for (QScrollArea *area : view->findChildren<QScrollArea *>())
            if (area->widget() && area->widget()->isAncestorOf(plainControl()))
                column = area;
        QVERIFY(column);
        QScrollBar *scroll = column->verticalScrollBar();
        const int scrolled = scroll->value();
        QPointer<QAbstractButton> pressed = plainControl();
        if (byKeyboard) {
            // As a Tab to the control leaves it.
            m_window->setAttribute(Qt::WA_KeyboardFocusChange);
            pressed->setFocus(Qt::TabFocusReason);
            QTest::keyClick(pressed, Qt::Key_Space);
        } else {
            QTest::mouseClick(pressed, Qt::LeftButton);
        }
        // Before settling the redraw is still queued, so the old control is alive and has the
        // focus. This shows that there is a focus to hand over.
        QCOMPARE(QApplication::focusWidget(), pressed.data());
        settle();
        QAbstractButton *replacement = plainControl();
        QCOMPARE(QApplication::focusWidget(), replacement);
        // The ring must match the way the control was reached: absent after the mouse, present
        // after the keyboard.
        QCOMPARE(showsFocusRing(*replacement), byKeyboard);
        QCOMPARE(scroll->value(), scrolled);

        // A second Space lands on the same row: every other row stays as it was.
        std::map<QString, QPointer<QWidget>> others;
        for (QWidget *row : view->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^axisRow-"))))
            if (row->objectName() != QStringLiteral("axisRow-plainOrnate"))
                others[row->objectName()] = row;
        // Sent to whatever holds the focus and not to the expected control. If the focus had
        // slipped to the row below, this press would change that row and the loop would notice.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        settle();
        for (const auto &[name, row] : others)
            QVERIFY2(row && view->findChild<QWidget *>(name) == row, qPrintable(name));
        QCOMPARE(QApplication::focusWidget(), plainControl());
        // Holds for all data rows: for the guide header the first Space opened the guide and the
        // second shut it, and for the two verdicts it was never opened.
        QVERIFY(!view->model().isGuideOpen(VoiceAxis::plainOrnate));
        if (byKeyboard) {
            // Scrolls the control into view with 200 pixels to spare above and below. It comes
            // last because it changes the scroll position checked earlier. The control's name ends
            // the picture's name, so the keyboard rows do not overwrite each other.
            column->ensureWidgetVisible(plainControl(), 0, 200);
            QVERIFY(windowScreenshot(m_window.get(), windowSize,
                                     QStringLiteral("voicelab-portrait-focus-kept-") + control));
        }
    }

    // A row rebuilt while its guide's disclosure has the focus, for a verdict
    // chosen elsewhere, hands the focus to the new row's disclosure.
    void aRowRebuiltFromElsewhereKeepsItsFocus()
    {
        populated();
        VoiceLabPortraitView *view = openPortrait();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // A fresh lookup each time, so that after the rebuild it gives the new row's header and
        // not the one that had the focus.
        const auto header = [view] {
            return view->findChild<QWidget *>(QStringLiteral("axisRow-plainOrnate"))
                ->findChild<QAbstractButton *>(QStringLiteral("guideHeader"));
        };
        QPointer<QAbstractButton> focused = header();
        m_window->setAttribute(Qt::WA_KeyboardFocusChange);
        focused->setFocus(Qt::TabFocusReason);
        // The verdict goes in through the model, so no control of the row was pressed. The focus
        // must be carried over because of where it was, not because of what was clicked.
        view->model().chooseVerdict(VoiceAxis::plainOrnate, std::nullopt, VoiceVerdict::leave);
        settle();
        // Makes sure the row really was rebuilt; otherwise the focus would have stayed put and the
        // next check would prove nothing.
        QVERIFY(!focused);
        QCOMPARE(QApplication::focusWidget(), header());
        QVERIFY(showsFocusRing(*header()));
    }

    // A verdict reached with the keyboard shows that it has the focus.
    void aFocusedVerdictShowsItsRing_data()
    {
        QTest::addColumn<QString>("segment");
        QTest::newRow("Work") << QStringLiteral("verdict_Work");
        QTest::newRow("Try") << QStringLiteral("verdict_Try");
        QTest::newRow("Leave") << QStringLiteral("verdict_Leave");
    }

    void aFocusedVerdictShowsItsRing()
    {
        QFETCH(QString, segment);
        populated();
        VoiceLabPortraitView *view = openPortrait();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        auto *button =
            view->findChild<QWidget *>(QStringLiteral("axisRow-plainOrnate"))->findChild<QAbstractButton *>(segment);
        // Taken before the focus arrives. The later picture must differ from it, which proves that
        // the segment paints something and does not merely report that it should.
        const QImage plain = button->grab().toImage();
        m_window->setAttribute(Qt::WA_KeyboardFocusChange);
        button->setFocus(Qt::TabFocusReason);
        QVERIFY(showsFocusRing(*button));
        QVERIFY(button->grab().toImage() != plain);
    }

    // The chosen kind the keyboard is on shows its focus line above its
    // bar, a gap between them; the bar stays as it is.
    void theChosenKindShowsTheKeyboardOnIt()
    {
        populated();
        VoiceLabPortraitView *view = openPortrait();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QWidget *picker = view->findChild<QWidget *>(QStringLiteral("kindPicker"));
        QVERIFY(picker);
        QAbstractButton *chosen = nullptr;
        // The chips are told apart by their checked state and not by name, so this finds whichever
        // kind the view starts on.
        for (QAbstractButton *chip : picker->findChildren<QAbstractButton *>())
            if (chip->isChecked())
                chosen = chip;
        QVERIFY(chosen);
        const QImage plain = chosen->grab().toImage();
        m_window->setAttribute(Qt::WA_KeyboardFocusChange);
        chosen->setFocus(Qt::TabFocusReason);
        QVERIFY(showsFocusRing(*chosen));
        const QImage focused = chosen->grab().toImage();
        closeUp(chosen, QStringLiteral("voicelab-portrait-chosen-kind-focused"), 4);
        // The sizes must agree before the strips are compared, since otherwise the same y would
        // mean different places in the two pictures.
        QCOMPARE(focused.size(), plain.size());
        const int bar = 2;
        // Compares the lowest two pixel rows one at a time, so for a picture 30 high these are y =
        // 28 and y = 29. They must not change at all, while the part above them, compared
        // afterwards, must change somewhere.
        for (int y = plain.height() - bar; y < plain.height(); ++y)
            QCOMPARE(focused.copy(0, y, focused.width(), 1), plain.copy(0, y, plain.width(), 1));
        QVERIFY(focused.copy(0, 0, focused.width(), focused.height() - bar) !=
                plain.copy(0, 0, plain.width(), plain.height() - bar));
    }

    // "That isn't me" opens the sheet on the gap's axis and kind; "I don't
    // write like that" closes it before leaving for the pages.
    void theCorrectionSheet()
    {
        populated();
        VoiceLabPortraitView *view = openPortrait();
        QTest::mouseClick(view->findChild<QAbstractButton *>(QStringLiteral("thatIsntMe")), Qt::LeftButton);
        // The sheet may open only after the click has returned, so the test waits for it before
        // taking the pointer.
        QTRY_VERIFY(view->correctionSheet());
        VoiceLabCorrectionSheet *sheet = view->correctionSheet();
        QCOMPARE(sheet->model().axis(), VoiceAxis::plainOrnate);
        QCOMPARE(sheet->width(), 520);
        screenshot(sheet, QStringLiteral("voicelab-correction-sheet"));
        // The third choice leads to writing a sentence of one's own; the first, used at the end of
        // the test, leads to the pages.
        QTest::mouseClick(sheet->choices().at(2), Qt::LeftButton);
        QVERIFY(sheet->model().composing());
        QVERIFY(!sheet->useButton()->isEnabled());
        // Three spaces do not count as a sentence and leave the button off, whereas the lone line
        // break set next turns it on.
        QTest::keyClicks(sheet->sentenceField(), QStringLiteral("   "));
        QVERIFY(!sheet->useButton()->isEnabled());
        // Plain and ornate is measured: a bare line break cannot be placed.
        sheet->sentenceField()->setPlainText(QStringLiteral("\n"));
        QVERIFY(sheet->useButton()->isEnabled());
        QTest::mouseClick(sheet->useButton(), Qt::LeftButton);
        // Checked without settling, so the model must know the answer by the time the click
        // returns. The sheet stays open for another try.
        QVERIFY(sheet->model().unplaceable());
        settle();
        // The sheet's content has changed since it opened, so it is fitted to its size hint again
        // before the picture is taken.
        sheet->adjustSize();
        screenshot(sheet, QStringLiteral("voicelab-correction-sheet-composing"));
        // Goes back to the list of choices, so that the first one can be clicked in the same
        // sheet.
        sheet->model().back();
        settle();
        QTest::mouseClick(sheet->choices().at(0), Qt::LeftButton);
        QCOMPARE(m_bringPages, 1);
        // Only means something together with the count above: the flag starts out false, so
        // without proof that the callback ran this would pass even if nothing had happened.
        QVERIFY(!m_sheetOpenAtBringPages);
        QVERIFY(!view->model().correctingAxis());
    }

    // Hover help carries the writer's sentences; it is shown as typed.
    void hoverHelpIsPlainText()
    {
        // One item whose sentence holds tags and an ampersand, the characters that would be read
        // as markup if they reached a rich text tooltip unchanged.
        voice().replaceVoiceEvidence({},
                                     {item(VoiceAxis::plainOrnate, EvidenceKind::write, 50, QStringLiteral("s1"),
                                           std::nullopt, QStringLiteral("<b>Bold</b> & <i>sly</i>"))});
        VoiceLabPortraitView *view = openPortrait();
        auto *row = view->findChild<QWidget *>(QStringLiteral("axisRow-plainOrnate"))->findChild<VoiceAxisRow *>();
        QVERIFY(row);
        // Somewhere along the row the write mark answers.
        bool shown = false;
        // The mark's place depends on the row's width, so the test feels its way along in steps of
        // two pixels at a height of 12 and stops at the first spot that answers.
        for (int x = 0; x < row->width() && !shown; x += 2) {
            const QPoint at(x, 12);
            // A help event sent by hand stands for the pointer resting there, without the delay
            // before a real tooltip. It carries the local point to find the mark and the global
            // one to place the tip.
            QHelpEvent help(QEvent::ToolTip, at, row->mapToGlobal(at));
            QApplication::sendEvent(row, &help);
            // Looks for the word from the sentence as well as for a visible tip, so help belonging
            // to some other part of the row does not end the search.
            shown = QToolTip::isVisible() && QToolTip::text().contains(QStringLiteral("Bold"));
        }
        QVERIFY(shown);
        // The tip's own text must hold the escaped form, < as &lt; and & as &amp;, which a rich
        // text tooltip then shows as the writer typed it.
        QVERIFY(QToolTip::text().contains(QStringLiteral("&lt;b&gt;Bold&lt;/b&gt; &amp; &lt;i&gt;sly&lt;/i&gt;")));
    }

    // Each row carries its axis's guide; opening one keeps it open through
    // the redraw and a change of kind, and others stay shut.
    // The legend's labels: each an icon, then its title, centred in one
    // row 6 pt apart.
    void theLegendLabelsShareOneStyle()
    {
        populated();
        VoiceLabPortraitView *view = openPortrait();
        auto *legend = view->findChild<QWidget *>(QStringLiteral("marksLegend"));
        QVERIFY(legend);
        const auto labels = legend->findChildren<QWidget *>(QStringLiteral("legendLabel"));
        QCOMPARE(labels.size(), 4);
        for (QWidget *label : labels) {
            // The cast gives null for any other layout, so the check that follows also proves the
            // icon and title sit side by side.
            auto *row = qobject_cast<QHBoxLayout *>(label->layout());
            QVERIFY(row);
            QCOMPARE(row->spacing(), 6);
            QCOMPARE(row->count(), 2);
            QVERIFY(row->itemAt(0)->alignment() & Qt::AlignVCenter);
            QVERIFY(qobject_cast<QLabel *>(row->itemAt(1)->widget()));
        }
        QCOMPARE(qobject_cast<QLabel *>(labels.first()->layout()->itemAt(1)->widget())->text(),
                 QStringLiteral("Where you write"));
    }

    // Opens one guide by its header, takes it through a change of kind and back, and shuts it by
    // the same header. The open state is kept in the model and not in the widget, which is why it
    // can outlive the rows that are redrawn on the way.
    void eachRowOpensItsGuide()
    {
        populated();
        VoiceLabPortraitView *view = openPortrait();
        const auto guides = view->findChildren<VoiceAxisGuideView *>();
        QCOMPARE(guides.size(), 10);
        // Goes by name through the row on each call, because a redraw may have replaced both the
        // row and its guide.
        auto guideOf = [view](const QString &axis) {
            return view->findChild<QWidget *>(QStringLiteral("axisRow-") + axis)
                ->findChild<VoiceAxisGuideView *>(QStringLiteral("axisGuide-") + axis);
        };
        // A guide without a panel counts as shut, so this works whether the panel is hidden or not
        // built until it is needed.
        auto panelShown = [](QWidget *guide) {
            auto *panel = guide->findChild<QWidget *>(QStringLiteral("guidePanel"));
            return panel && panel->isVisible();
        };
        VoiceAxisGuideView *plain = guideOf(QStringLiteral("plainOrnate"));
        QVERIFY(!panelShown(plain));
        QTest::mouseClick(plain->findChild<QAbstractButton *>(QStringLiteral("guideHeader")), Qt::LeftButton);
        QVERIFY(view->model().isGuideOpen(VoiceAxis::plainOrnate));
        // The model says open as soon as the click returns, but the panel appears only once the
        // screen has caught up, hence the wait and the new lookup.
        QTRY_VERIFY(panelShown(guideOf(QStringLiteral("plainOrnate"))));
        plain = guideOf(QStringLiteral("plainOrnate"));
        QVERIFY(!panelShown(guideOf(QStringLiteral("clippedRolling"))));
        // The writer's own two lines on the axis, 22 and 28 apart by less than 10: no pair.
        QVERIFY(!plain->findChild<QWidget *>(QStringLiteral("guideReading")));

        view->model().setMode(Mode::analytical);
        view->redrawNow();
        settle();
        QVERIFY(panelShown(guideOf(QStringLiteral("plainOrnate"))));

        view->model().setMode(std::nullopt);
        view->redrawNow();
        settle();
        // Brings the guide into view before the picture of the window, as the opened panel may
        // reach below its lower edge.
        for (QScrollArea *area : view->findChildren<QScrollArea *>()) {
            if (area->widget() && area->widget()->isAncestorOf(guideOf(QStringLiteral("plainOrnate"))))
                area->ensureWidgetVisible(guideOf(QStringLiteral("plainOrnate")), 0, 200);
        }
        QVERIFY(windowScreenshot(m_window.get(), windowSize, QStringLiteral("voicelab-portrait-guide-open")));
        fullPage(view, QStringLiteral("voicelab-portrait-guide-open-page"));

        QTest::mouseClick(
            guideOf(QStringLiteral("plainOrnate"))->findChild<QAbstractButton *>(QStringLiteral("guideHeader")),
            Qt::LeftButton);
        QVERIFY(!view->model().isGuideOpen(VoiceAxis::plainOrnate));
        QTRY_VERIFY(!panelShown(guideOf(QStringLiteral("plainOrnate"))));
    }

    // Explanations show their emphasis without the markers; anything else
    // stays literal text.
    void explanationsReadInlineMarkdown()
    {
        VoicePortraitMarkdown text(QStringLiteral("**52 apart.** I *suggest* [Work](http://x) <b>now</b>"),
                                   VoiceLabStyle::sans(13), Palette::inkSecondary(), 2);
        // Only the stars of the bold and slanted words are taken out. The link and the tag stay
        // letter for letter, so text from elsewhere cannot turn into a link or formatting.
        QCOMPARE(text.plainText(), QStringLiteral("52 apart. I suggest [Work](http://x) <b>now</b>"));
        // The text must be taller at 200 wide than at 2000, which shows that it wraps and tells
        // its layout so.
        QVERIFY(text.heightForWidth(200) > text.heightForWidth(2000));
    }

    // The checkbox hides the blind-test offer with the brief.
    void theBriefCheckboxHidesTheOffer()
    {
        // Saved first so that a profile exists before the rewrite and the reading are stored. The
        // offer is then expected with an imitator set, one rewrite from the sitting kept and a
        // reading in place.
        QVERIFY(voice().updateVoiceDecisions([](VoiceDecisions &d) { d.introDismissed = true; }));
        workspace().setVoiceImitator(std::make_shared<HeldImitator>());
        voice().storeSittingRewrite(VoiceSittingContent::paragraphSources().front().id, prose(4));
        keepReading(richReading());
        VoiceLabPortraitView *view = openPortrait();
        QVERIFY(view->findChild<QAbstractButton *>(QStringLiteral("spotTheScrivet")));
        auto *box = view->findChild<CheckBox *>(QStringLiteral("briefTravels"));
        QVERIFY(box->isChecked());
        // Aimed at the middle of the painted box. Without a point, mouseClick() would hit the
        // middle of the whole widget, which is in a different place because of the label.
        QTest::mouseClick(box, Qt::LeftButton, {}, box->boxRect().center().toPoint());
        // The store changes within the click; the offer goes away only with the redraw, after
        // settle().
        QVERIFY(!voice().voiceDecisions().briefTravels);
        settle();
        QVERIFY(!view->findChild<QAbstractButton *>(QStringLiteral("spotTheScrivet")));
        box = view->findChild<CheckBox *>(QStringLiteral("briefTravels"));
        QCOMPARE(box->text(), QStringLiteral("The brief stays here. Scrivet drafts without it."));
        // Ticked again through the box just looked up, to show that the offer returns and was
        // hidden, not used up.
        QTest::mouseClick(box, Qt::LeftButton, {}, box->boxRect().center().toPoint());
        settle();
        QVERIFY(view->findChild<QAbstractButton *>(QStringLiteral("spotTheScrivet")));
    }

    // "Start over…" only asks; Cancel changes nothing, "Start over" clears.
    void startingOver()
    {
        populated();
        keepReading(richReading());
        VoiceLabPortraitView *view = openPortrait();
        // "More" is the Voice Lab's own painted button, and its menu asks.
        auto *more = view->findChild<VoiceLabPlainButton *>(QStringLiteral("portraitMore"));
        QVERIFY(more);
        more->click();
        auto *menu = more->findChild<QMenu *>();
        // The menu is found as a child of the button and may take a moment to show, so the test
        // waits for it before it looks for the item.
        QTRY_VERIFY(menu && menu->isVisible());
        QAction *startOverItem = menu->findChild<QAction *>(QStringLiteral("startOver"));
        QVERIFY(startOverItem && startOverItem->property("destructive").toBool());
        // As the other destructive items: its symbol in the warning colour,
        // and the menu kept inside the window.
        const QImage symbol = startOverItem->icon().pixmap(16).toImage();
        // Looks for one pixel that is nearly opaque, alpha above 200 of 255, and exactly the
        // warning red. The faint pixels at the symbol's edge are passed over, since their colour
        // may be off by a rounding.
        bool warningColour = false;
        for (int y = 0; y < symbol.height() && !warningColour; ++y)
            for (int x = 0; x < symbol.width() && !warningColour; ++x)
                warningColour = symbol.pixelColor(x, y).alpha() > 200 &&
                    symbol.pixelColor(x, y).toRgb().rgb() == Palette::red().toRgb().rgb();
        QVERIFY(warningColour);
        QVERIFY(windowBounds(more).contains(menu->geometry()));
        QVERIFY(windowScreenshot(m_window.get(), windowSize, QStringLiteral("voicelab-portrait-more-menu"), {menu}));
        startOverItem->trigger();
        // Triggering the action from code does not shut the menu as a click would, so it is closed
        // by hand before the question is looked for.
        menu->close();
        settle();
        AlertSheet *confirmation = view->resetConfirmation();
        QVERIFY(confirmation);
        QCOMPARE(confirmation->title(), QStringLiteral("Start your portrait over?"));
        confirmation->cancelButton()->click();
        settle();
        // Cancel has two effects to check: the question is withdrawn in the model, and the reading
        // is still in the store.
        QVERIFY(!view->model().confirmingReset());
        QVERIFY(voice().fetchVoiceProfile()->reading());

        // The second round raises the question through the model, as the way through the menu has
        // been shown above.
        view->model().setConfirmingReset(true);
        settle();
        QAbstractButton *startOver = nullptr;
        // Found by its visible text, so changing the wording of the button means changing it here
        // too.
        for (auto *button : view->resetConfirmation()->findChildren<QAbstractButton *>())
            if (button->text() == QStringLiteral("Start over"))
                startOver = button;
        QVERIFY(startOver);
        startOver->click();
        settle();
        // The profile must still be there after the reset, as it is used without a null check;
        // only its reading is gone. The screen then falls back to the invitation.
        QVERIFY(!voice().fetchVoiceProfile()->reading());
        QVERIFY(view->findChild<QWidget *>(QStringLiteral("unwrittenPortrait")));
    }

    // Shows the hunch in a window of its own, without the router, so leaving for the portrait is
    // seen as a call to the second callback.
    void theHunch()
    {
        populated();
        QVERIFY(voice().updateVoiceDecisions([](VoiceDecisions &d) {
            // The gap is optional and must be filled with an empty state before its axis can be
            // set through the arrow.
            d.activeGap = VoiceDecisions::GapState{};
            d.activeGap->axis = VoiceAxis::plainOrnate;
        }));
        m_window = std::make_unique<QWidget>();
        m_window->resize(windowSize);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        int portrait = 0;
        // The counter is a local captured by reference, so the callback may run only while this
        // test does. The first callback is not expected to matter here and does nothing.
        auto *hunch = new VoiceLabHunchView(
            workspace(), [] {}, [&portrait] { ++portrait; });
        layout->addWidget(hunch);
        m_window->show();
        settle();
        QVERIFY(windowScreenshot(m_window.get(), windowSize, QStringLiteral("voicelab-hunch")));
        QTest::mouseClick(hunch->findChild<QAbstractButton *>(QStringLiteral("dontListen")), Qt::LeftButton);
        QCOMPARE(portrait, 1);
        // Turning the hunch down must clear it in the store within the click, not just leave the
        // screen; otherwise the same hunch would be shown again.
        QVERIFY(!voice().voiceDecisions().activeGap);
        settle();
        // With no active gap the redrawn view has nothing left to turn down, so the button must be
        // gone.
        QVERIFY(!hunch->findChild<QAbstractButton *>(QStringLiteral("dontListen")));
        QVERIFY(windowScreenshot(m_window.get(), windowSize, QStringLiteral("voicelab-hunch-nothing")));
    }
};

QTEST_MAIN(TestVoicePortraitScreens)
#include "tst_voice_portrait_screens.moc"
