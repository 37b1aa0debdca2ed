/*
 * Drives the Voice Lab through its real widgets and checks what a writer would see and what the
 * model records. Most tests follow one path: seed the workspace's voice data, build the view with
 * open(), act on it with mouse, key or drop events, then look up widgets by object name and
 * compare them with the model. Seeding comes before open() because the view chooses its first
 * screen and contents from that state. Some results are ready as soon as an event returns, while
 * others need the event loop to turn, and the choice between plain and QTRY checks marks which is
 * which. The verdict picker and axis rows are tested as bare widgets, without a workspace.
 */
#include "ScreenFixture.h"
#include "Screenshot.h"
#include "TabCycle.h"
#include "design/AlertSheet.h"
#include "design/ScrivetFonts.h"
#include "model/voice/VoiceSample.h"
#include "shell/parts/ScreenRegistry.h"
#include "voicelab/VoiceAxisRow.h"
#include "voicelab/VoiceLabAddSampleSheet.h"
#include "voicelab/VoiceLabAdmireView.h"
#include "voicelab/VoiceLabEntryView.h"
#include "voicelab/VoiceLabSamplesPanel.h"
#include "voicelab/VoiceLabScreens.h"
#include "voicelab/VoiceLabStyle.h"
#include "voicelab/VoiceLabTrayView.h"
#include "voicelab/VoiceLabView.h"
#include "voicelab/VoiceSampleInputCard.h"
#include "voicelab/VoiceVerdictPicker.h"
#include "voicelab/models/VoiceLabRouterModel.h"
#include "voicelab/models/VoiceLabTrayModel.h"
#include "workspace/WorkspaceVoice.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace scrivet;
using namespace scrivet::test;
using Kind = VoiceLabScreen::Kind;

namespace {

// One size serves both the window that open() builds and the screenshots taken of it, so the two
// stay in step.
const QSize screensWindowSize(1440, 900);

// Several tests rely on this being enough text to enable an add button. Nothing here pins how
// little would do, so shortening it could break them.
const QString screenProse = QStringLiteral(
    "The bus was late again, and the rain had found its way under every coat on the bench. Nobody spoke. A boy "
    "counted the puddles aloud until his mother told him to stop, and then he counted them silently.");

// Builds one piece of evidence whose source follows from its kind: a write mark comes from an
// upload, and any other kind from a pair. The source string passed in becomes the ID of that
// sample or pair. It is recorded at at(1), while init() sets the clock to at(2).
VoiceEvidenceItem evidence(VoiceAxis axis, VoiceEvidenceItem::Kind kind, double position, const QString &source,
                           std::optional<Mode> mode = std::nullopt)
{
    VoiceEvidenceItem item;
    item.axis = axis;
    item.kind = kind;
    item.source =
        kind == VoiceEvidenceItem::Kind::write ? VoiceEvidenceItem::Source::upload : VoiceEvidenceItem::Source::pair;
    item.position = position;
    item.mode = mode;
    item.recordedAt = WorkspaceFixture::at(1);
    item.sourceID = source;
    item.sentences = {QStringLiteral("A line.")};
    return item;
}

// Searches the whole subtree and finds hidden widgets too, so a result proves that the widget
// exists, not that it can be seen. On a miss it returns null after a warning. Many callers use the
// result directly, and the warning then names the missing widget before the test goes down.
template <typename T>
T *findOnScreen(QWidget *root, const QString &name)
{
    T *found = root->findChild<T *>(name);
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

} // namespace

// Qt Test runs the private slots as tests, apart from initTestCase, init, cleanup and the _data
// slots that supply rows. The helpers stay above "private slots" so that they are not run as tests
// themselves.
class TestVoiceLabScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<ScreenFixture> m_fixture;
    // Owns the view that open() returns. Declared after the fixture, so it is also destroyed
    // before it.
    std::unique_ptr<QWidget> m_window;
    // Reaches into the current fixture, so it may be used only between init() and cleanup().
    WorkspaceVoice &voice() { return m_fixture->workspace().voice(); }

    // Shows the Voice Lab in a new top-level window, as the onboarding screen or the ordinary one.
    // The layout gives the view to m_window, so the returned pointer lasts until cleanup() or the
    // next open(). The registry is needed only to make the screen and ends with this call.
    VoiceLabView *open(bool onboarding)
    {
        ScreenRegistry registry;
        registerVoiceLabScreens(registry);
        m_window = std::make_unique<QWidget>();
        m_window->resize(screensWindowSize);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        ScreenWidget *screen = registry.makeScreen(
            onboarding ? ContentScreen::voiceLabOnboarding : ContentScreen::voiceLab, m_fixture->screenContext());
        auto *view = qobject_cast<VoiceLabView *>(screen);
        layout->addWidget(screen);
        m_window->show();
        // appeared() is called by hand once the window is shown. The turn of the event loop after
        // it lets pending layout and paint work finish before a test looks at the view.
        view->appeared();
        QCoreApplication::processEvents();
        return view;
    }

    // Seeds a writer with some history; call it before open(). The marks cover different shapes of
    // preview line: write and reach far apart (30 and 34 against 78), both at 42, a write mark
    // alone at 64 and a reach alone at 70. A failed QVERIFY in here marks the test as failed but
    // returns only from this helper.
    void returningWriter()
    {
        using K = VoiceEvidenceItem::Kind;
        voice().replaceVoiceEvidence(
            {},
            {evidence(VoiceAxis::plainOrnate, K::write, 30, QStringLiteral("sample-a")),
             evidence(VoiceAxis::plainOrnate, K::write, 34, QStringLiteral("sample-b")),
             evidence(VoiceAxis::plainOrnate, K::reach, 78, QStringLiteral("p1")),
             evidence(VoiceAxis::hedgedCommitted, K::write, 42, QStringLiteral("sample-a"), Mode::analytical),
             evidence(VoiceAxis::hedgedCommitted, K::reach, 42, QStringLiteral("p2")),
             evidence(VoiceAxis::clippedRolling, K::write, 64, QStringLiteral("sample-a")),
             evidence(VoiceAxis::coolWarm, K::reach, 70, QStringLiteral("p4"))});
        // Only the key matters here: p1 gets an empty answer, which is enough for the sitting to
        // count as begun.
        QVERIFY(
            voice().updateVoiceDecisions([](VoiceDecisions &d) { d.sitting.pairAnswers[QStringLiteral("p1")] = {}; }));
    }

private slots:
    // Done once, before any widget exists, so that text is measured and painted in the
    // application's fonts in every test.
    void initTestCase() { ScrivetFonts::registerApplicationFonts(); }
    // Runs before each test and before each data row, so samples and decisions made in one do not
    // reach the next through the fixture.
    void init()
    {
        m_fixture = std::make_unique<ScreenFixture>();
        m_fixture->clock().set(WorkspaceFixture::at(2));
    }
    void cleanup()
    {
        // The window goes first because its screens were built from the fixture's context.
        m_window.reset();
        m_fixture.reset();
    }

    void aNewWriterSeesTheEntryWithItsWaysOut()
    {
        VoiceLabView *view = open(true);
        QCOMPARE(view->model().screen()->kind, Kind::entry);
        QVERIFY(findOnScreen<QWidget>(view, QStringLiteral("voiceLabEntry")));
        QVERIFY(findOnScreen<QWidget>(view, QStringLiteral("skipOnboarding")));
        QVERIFY(findOnScreen<QWidget>(view, QStringLiteral("dismissOnboarding")));
        QVERIFY(findOnScreen<QWidget>(view, QStringLiteral("railAside")));
        QVERIFY(findOnScreen<QWidget>(view, QStringLiteral("portraitNotBegun")));
        // Plain findChild is used where a widget must be absent, since findOnScreen would print a
        // warning for the expected miss.
        QVERIFY(!view->findChild<QWidget *>(QStringLiteral("voiceLabNextStepCard")));
        auto *sit = findOnScreen<QAbstractButton>(view, QStringLiteral("doorSitLink"));
        // The visible text says only what the click does. The accessible name adds which door it
        // belongs to, so it makes sense when read out alone.
        QCOMPARE(sit->text(), QStringLiteral("Begin →"));
        QCOMPARE(sit->accessibleName(), QStringLiteral("Sit for me: Begin"));
        QVERIFY(windowScreenshot(m_window.get(), screensWindowSize, QStringLiteral("voicelab-entry-onboarding")));

        // "Don't show me this again" records the dismissal and leaves.
        QTest::mouseClick(findOnScreen<QAbstractButton>(view, QStringLiteral("dismissOnboarding")), Qt::LeftButton);
        // mouseClick returns after the press and release have been handled, so both results can be
        // checked without waiting.
        QVERIFY(voice().voiceDecisions().introDismissed);
        QCOMPARE(m_fixture->workspace().location(), WorkspaceLocation::newDraft);
    }

    // A mark at either end of a preview line shows whole, not cut in half
    // by the edge of the widget.
    void aPreviewMarkAtAnEndShowsWhole()
    {
        // Uses its own fixture and view, not open(). The view is declared after the fixture it
        // depends on and is therefore destroyed before it.
        ScreenFixture f;
        f.workspace().voice().dismissVoiceLabIntro();
        VoiceLabView view(f.screenContext(), false);
        view.resize(QSize(1080, 720));
        view.show();
        view.appeared();
        QCoreApplication::processEvents();
        // 0 and 100 put the two marks at the very ends of the scale, where half of each lies
        // beyond the line itself.
        auto *line = new VoiceAxisPreviewLine(0, 100);
        auto *entry = view.findChild<QWidget *>(QStringLiteral("preview_plainOrnate"));
        QVERIFY(entry);
        // The same place in the entry: the line in its row, the marks at its ends.
        delete entry->parentWidget()->layout()->replaceWidget(entry, line);
        // replaceWidget hands back the old layout item, deleted just above, but leaves the old
        // widget alive, so that needs a delete of its own.
        delete entry;
        QCoreApplication::processEvents();
        const QImage picture = line->grab().toImage();
        const int o = VoiceAxisPreviewLine::overhang;
        // The whole dot, 8 across, is painted at the leading end, and the
        // ring reaches its outer side at the trailing end.
        int dark = 0;
        // Counts dark pixels along row 5, over the first 2 * o + 2 columns. A whole dot 8 across
        // gives about 8, one cut in half about 4. The threshold of 7 leaves room for one pale edge
        // pixel and still fails the half dot.
        for (int x = 0; x < 2 * o + 2; ++x)
            dark += qGray(picture.pixel(x, 5)) < 180 ? 1 : 0;
        QVERIFY2(dark >= 7, qPrintable(QString::number(dark)));
        // Samples one pixel inside the overhang at the trailing end, which is dark only if the
        // ring is painted past the end of the line. The column lies within the picture only while
        // the overhang is at least 4.
        QVERIFY(qGray(picture.pixel(picture.width() - o + 3, 5)) < 200);
    }

    // The counterpart of the new writer's test: the same entry kind, but the ways out and the
    // aside are gone and the next-step card has come in.
    void aReturningWriterSeesTheCardDotsAndRings()
    {
        returningWriter();
        VoiceLabView *view = open(false);
        QCOMPARE(view->model().screen()->kind, Kind::entry);
        QVERIFY(!view->findChild<QWidget *>(QStringLiteral("skipOnboarding")));
        QVERIFY(!view->findChild<QWidget *>(QStringLiteral("railAside")));
        QVERIFY(findOnScreen<QWidget>(view, QStringLiteral("voiceLabNextStepCard")));
        QVERIFY(findOnScreen<QWidget>(view, QStringLiteral("openPortrait")));
        // The link reads "Continue" and not "Begin" because returningWriter() left an answered
        // pair in the sitting.
        QCOMPARE(findOnScreen<QAbstractButton>(view, QStringLiteral("doorSitLink"))->text(),
                 QStringLiteral("Continue →"));
        QVERIFY(windowScreenshot(m_window.get(), screensWindowSize, QStringLiteral("voicelab-entry-returning")));
        closeUp(findOnScreen<QWidget>(view, QStringLiteral("preview_plainOrnate")),
                QStringLiteral("voicelab-preview-line"));
    }

    void aDoorSwapsTheScreenWithoutDeletingTheClickedOne()
    {
        VoiceLabView *view = open(false);
        // A QPointer turns null when its object is deleted, which lets the checks below tell a
        // screen that is merely hidden from one that is gone.
        QPointer<QWidget> entry = view->screenWidget();
        QTest::mouseClick(findOnScreen<QAbstractButton>(view, QStringLiteral("doorBringPagesLink")), Qt::LeftButton);
        QCOMPARE(view->model().screen()->kind, Kind::tray);
        // The clicked screen is gone only once its click has returned.
        QVERIFY(entry);
        QVERIFY(entry->isHidden());
        // The polling turns the event loop, and that is when the deferred deletion runs. Deleting
        // the screen inside the click would destroy the button while its own handler was still on
        // the stack.
        QTRY_VERIFY(!entry);
        QVERIFY(qobject_cast<VoiceLabTrayView *>(view->screenWidget()));
        QTest::mouseClick(findOnScreen<QAbstractButton>(view, QStringLiteral("backToEntry")), Qt::LeftButton);
        QCOMPARE(view->model().screen()->kind, Kind::entry);
    }

    // A page opened from the keyboard keeps the keyboard in the Voice Lab,
    // not on the next control along the window (the rail, where a space
    // leaves the room).
    void openingAPageKeepsTheKeyboardInTheVoiceLab_data()
    {
        QTest::addColumn<QString>("door");
        QTest::addColumn<int>("page");
        QTest::newRow("the portrait") << QStringLiteral("openPortrait") << int(Kind::portrait);
        QTest::newRow("the tray") << QStringLiteral("doorBringPagesLink") << int(Kind::tray);
    }
    void openingAPageKeepsTheKeyboardInTheVoiceLab()
    {
        QFETCH(QString, door);
        QFETCH(int, page);
        // The entry must offer openPortrait for the first row, and the returning writer's entry
        // does.
        returningWriter();
        VoiceLabView *view = open(false);
        // Stands in for the rail. Qt moves focus along the chain when the focused widget is
        // hidden, so if the new page did not claim the keyboard, this button could receive it.
        auto *nextAlong = new QPushButton(QStringLiteral("Next along"));
        m_window->layout()->addWidget(nextAlong);
        m_window->activateWindow();
        // Focus is reported only for an active window, so the key press and the focusWidget()
        // check below depend on this wait.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        auto *button = findOnScreen<QAbstractButton>(view, door);
        QVERIFY(button);
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(int(view->model().screen()->kind), page);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        // Focus may rest on the page itself or on anything inside it; either keeps the keyboard in
        // the Voice Lab.
        QVERIFY2(view->screenWidget() == focus || view->screenWidget()->isAncestorOf(focus),
                 qPrintable(focus->objectName()));
        QVERIFY(!nextAlong->hasFocus());
    }

    void theTrayWithItsListeningCard()
    {
        // Three variants of a sample: one with a title, one with a mode but no title, one with a
        // file name. The text is the same each time, and it still has to give three separate rows.
        for (int i = 0; i < 3; ++i) {
            auto added =
                voice().addVoiceSample(screenProse, i == 0 ? QStringLiteral("Letter to the council") : QString(),
                                       QStringLiteral("other"), i == 1 ? std::optional(Mode::narrative) : std::nullopt,
                                       i == 2 ? std::optional(QStringLiteral("old essay.docx")) : std::nullopt);
            QVERIFY(std::holds_alternative<VoiceSample *>(added));
        }
        // A gap in its listening stage is what brings up the listening card.
        QVERIFY(voice().updateVoiceDecisions([](VoiceDecisions &d) {
            d.activeGap = VoiceDecisions::GapState{
                VoiceAxis::hedgedCommitted, Mode::analytical, VoiceDecisions::GapState::Stage::listening, false, {}};
        }));
        // Set before open() so that the view starts on the tray and not on the entry.
        voice().setVoiceLabDestination(VoiceLabDestination::tray);
        VoiceLabView *view = open(false);
        QCOMPARE(view->model().screen()->kind, Kind::tray);
        QVERIFY(findOnScreen<QWidget>(view, QStringLiteral("listeningCard")));
        QCOMPARE(view->findChildren<QWidget *>(QStringLiteral("sampleRow")).size(), 3);
        QVERIFY(windowScreenshot(m_window.get(), screensWindowSize, QStringLiteral("voicelab-tray-listening")));

        // The drop zone tinted under a drag.
        auto *tray = qobject_cast<VoiceLabTrayView *>(view->screenWidget());
        // The targeted state is set directly, so the tint can be captured without a drag in
        // progress.
        tray->samplesPanel()->dropZone()->setTargetedForDrop(true);
        screenshot(tray->samplesPanel(), QStringLiteral("voicelab-samples-panel-targeted"));
    }

    void droppedFilesBecomeSamples()
    {
        QTemporaryDir dir;
        QStringList paths;
        // Each QFile goes out of scope at the end of its pass, which flushes and closes it before
        // the drop reads it.
        for (const QString &name : {QStringLiteral("a.txt"), QStringLiteral("b.md")}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(screenProse.toUtf8());
            paths << file.fileName();
        }
        voice().setVoiceLabDestination(VoiceLabDestination::tray);
        VoiceLabView *view = open(false);
        auto *tray = qobject_cast<VoiceLabTrayView *>(view->screenWidget());
        VoiceLabDropZone *zone = tray->samplesPanel()->dropZone();
        QMimeData data;
        // missing.txt is never created, so the third URL is the one that must fail while the other
        // two succeed.
        data.setUrls({QUrl::fromLocalFile(paths[0]), QUrl::fromLocalFile(paths[1]),
                      QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.txt")))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The events go straight to the zone, with no real drag behind them. They only point at
        // the mime data, which therefore has to stay alive until the drop is sent.
        QApplication::sendEvent(zone, &enter);
        QVERIFY(zone->isTargetedForDrop());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zone, &drop);
        QVERIFY(!zone->isTargetedForDrop());
        // Each file has its row at once, before its text is read. Rows taken
        // away are hidden at once; new ones are shown on the next turn.
        const auto titlesOf = [tray](const QString &rowName) {
            QStringList titles;
            for (QWidget *row : tray->samplesPanel()->findChildren<QWidget *>(rowName)) {
                // A new row reports isHidden() until it is first shown, but nobody has called show
                // or hide on it, so the attribute is unset and it counts. A row taken away was
                // hidden explicitly, so both conditions fail and it is left out.
                if (!row->isHidden() || !row->testAttribute(Qt::WA_WState_ExplicitShowHide))
                    titles << find<QLabel>(row, QStringLiteral("sampleTitle"))->text();
            }
            return titles;
        };
        // Checked before the event loop turns again, so no file can have replaced its waiting row
        // yet. Titles drop the suffix, a.txt becoming "a", and keep the order of the drop.
        QCOMPARE(titlesOf(QStringLiteral("waitingSampleRow")),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("missing")}));
        QVERIFY(titlesOf(QStringLiteral("sampleRow")).isEmpty());
        // The only wait for the reading to finish. The checks after it do not poll, so they rely
        // on the error sheet coming up after all three files have been dealt with.
        QTRY_VERIFY(tray->dropErrorSheet());
        QCOMPARE(tray->model().samples().size(), 2);
        QVERIFY(titlesOf(QStringLiteral("waitingSampleRow")).isEmpty());
        QStringList added = titlesOf(QStringLiteral("sampleRow"));
        // Sorted because the test does not care which of the two files finishes first.
        added.sort();
        QCOMPARE(added, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(tray->dropErrorSheet()->message(),
                 QStringLiteral("Couldn't read missing.txt. The file may be damaged or in an unexpected encoding."));
        QVERIFY(windowScreenshot(m_window.get(), screensWindowSize, QStringLiteral("voicelab-tray-drop-error"),
                                 {tray->dropErrorSheet()}));
        QTest::mouseClick(findOnScreen<QAbstractButton>(tray->dropErrorSheet(), QStringLiteral("dropErrorOK")),
                          Qt::LeftButton);
        QVERIFY(!tray->model().dropError());
    }

    void theAddSampleSheetShowsAnImportError()
    {
        voice().setVoiceLabDestination(VoiceLabDestination::tray);
        VoiceLabView *view = open(false);
        auto *tray = qobject_cast<VoiceLabTrayView *>(view->screenWidget());
        // A click on the drop zone, as opposed to a drop, opens the add-sample sheet.
        QTest::mouseClick(tray->samplesPanel()->dropZone(), Qt::LeftButton);
        VoiceLabAddSampleSheet *sheet = tray->addSampleSheet();
        QVERIFY(sheet);
        auto *add = findOnScreen<QAbstractButton>(sheet, QStringLiteral("addSample"));
        QVERIFY(!add->isEnabled());
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("scan.pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The length is given because the first byte is zero; without it the array would end there
        // and the file would be empty.
        file.write(QByteArray("\x00\x01\x02\x03", 4));
        // Closed by hand because the QFile lives to the end of the test, and the bytes must be on
        // disk before the upload reads them.
        file.close();
        // Typed before the upload so that the test can show a failed import leaves the writer's
        // own text in place.
        sheet->inputCard()->editor()->setPlainText(QStringLiteral("Two short lines I typed first."));
        // The answer has to be waiting before the click, since the upload button asks the chooser
        // for a file.
        m_fixture->chooser.answerOpen(file.fileName());
        QTest::mouseClick(findOnScreen<QAbstractButton>(sheet, QStringLiteral("uploadSample")), Qt::LeftButton);
        auto *note = findOnScreen<VoiceLabText>(sheet, QStringLiteral("sampleNote"));
        QTRY_COMPARE(note->text(),
                     QStringLiteral("Couldn't read scan.pdf. Upload a TXT, Markdown, RTF, or Word (.docx) file."));
        QCOMPARE(sheet->inputCard()->editor()->toPlainText(), QStringLiteral("Two short lines I typed first."));
        QVERIFY(windowScreenshot(m_window.get(), screensWindowSize, QStringLiteral("voicelab-add-sample-import-error"),
                                 {sheet}));
        sheet->inputCard()->editor()->setPlainText(screenProse);
        QVERIFY(add->isEnabled());
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(tray->model().samples().size(), 1);
        // No title was entered, so the sample falls back to this one.
        QCOMPARE(tray->model().samples().first()->displayTitle(), QStringLiteral("Untitled sample"));
        // The sample is in the model as soon as the click returns, but the sheet may take further
        // turns of the event loop to go.
        QTRY_VERIFY(!tray->addSampleSheet());
    }

    // Every stop of the add-sample sheet shows where the keyboard is, with
    // nothing typed yet and once a sample can be added.
    void everyStopOfTheAddSampleSheetShowsTheFocus_data()
    {
        QTest::addColumn<QString>("sample");
        QTest::newRow("nothing typed") << QString();
        QTest::newRow("a sample typed") << screenProse;
    }
    void everyStopOfTheAddSampleSheetShowsTheFocus()
    {
        QFETCH(QString, sample);
        const int flashTime = QApplication::cursorFlashTime();
        // A blinking cursor would change a text field's look from moment to moment, whether or not
        // it has focus. The setting is application-wide, so the guard restores it even when a
        // failed check returns early.
        QApplication::setCursorFlashTime(0);
        const auto restoreFlash = qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });
        voice().setVoiceLabDestination(VoiceLabDestination::tray);
        VoiceLabView *view = open(false);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        auto *tray = qobject_cast<VoiceLabTrayView *>(view->screenWidget());
        QTest::mouseClick(tray->samplesPanel()->dropZone(), Qt::LeftButton);
        VoiceLabAddSampleSheet *sheet = tray->addSampleSheet();
        QVERIFY(sheet);
        // The sheet is a window of its own, so activating the main window is not enough for its
        // controls to take focus.
        sheet->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), sheet);
        sheet->inputCard()->editor()->setPlainText(sample);
        sheet->inputCard()->editor()->setFocus(Qt::TabFocusReason);
        const QList<TabStop> stops = walkTabCycle(sheet);
        const QStringList names = stopNames(stops);
        QVERIFY2(names.contains(QStringLiteral("uploadSample")), qPrintable(names.join(QStringLiteral(", "))));
        // A disabled button takes no focus, so addSample belongs to the cycle exactly when a
        // sample has been typed.
        QCOMPARE(names.contains(QStringLiteral("addSample")), !sample.isEmpty());
        const QStringList unseen = stopsShowingNoFocus(stops);
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QStringLiteral(", "))));
    }

    void admiredPassages()
    {
        VoiceLabView *view = open(false);
        // Going through the model swaps the screen at once, so screenWidget() can be read on the
        // next line.
        view->model().show(VoiceLabScreen::of(Kind::admire));
        auto *admire = qobject_cast<VoiceLabAdmireView *>(view->screenWidget());
        QVERIFY(admire);
        auto *add = findOnScreen<QAbstractButton>(admire, QStringLiteral("addAdmired"));
        QVERIFY(!add->isEnabled());
        findOnScreen<QPlainTextEdit>(admire, QStringLiteral("admiredPassage"))->setPlainText(screenProse);
        QVERIFY(add->isEnabled());
        QTest::mouseClick(add, Qt::LeftButton);
        QTRY_COMPARE(admire->findChildren<QWidget *>(QStringLiteral("admiredRow")).size(), 1);
        // A new row can exist before it is shown, so its visibility is awaited separately from its
        // count.
        QTRY_VERIFY(admire->findChild<QWidget *>(QStringLiteral("admiredRow"))->isVisible());
        QVERIFY(windowScreenshot(m_window.get(), screensWindowSize, QStringLiteral("voicelab-admire")));
    }

    // Every stop of the Voice Lab's Tab cycle shows where the keyboard is:
    // with an admired passage kept, its remove button among them, and in the
    // tray with a sample, its options and remove buttons.
    void everyStopShowsTheFocus_data()
    {
        QTest::addColumn<Kind>("screen");
        QTest::addColumn<QStringList>("mustReach");
        // Names the buttons the Tab walk must reach for each screen, so a walk that skips them
        // cannot pass just because the stops it did find look right.
        QTest::newRow("an admired passage") << Kind::admire << QStringList{QStringLiteral("removeAdmired")};
        QTest::newRow("the tray with a sample")
            << Kind::tray << QStringList{QStringLiteral("sampleOptions"), QStringLiteral("removeSample")};
    }
    void everyStopShowsTheFocus()
    {
        QFETCH(Kind, screen);
        QFETCH(QStringList, mustReach);
        const int flashTime = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
        const auto restoreFlash = qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });
        // Added for both rows, though only the tray row looks for the sample's buttons.
        QVERIFY(std::holds_alternative<VoiceSample *>(
            voice().addVoiceSample(screenProse, QStringLiteral("Letter to the council"), QStringLiteral("other"),
                                   std::nullopt, std::nullopt)));
        VoiceLabView *view = open(false);
        view->model().show(VoiceLabScreen::of(screen));
        if (screen == Kind::admire) {
            findOnScreen<QPlainTextEdit>(view, QStringLiteral("admiredPassage"))->setPlainText(screenProse);
            QTest::mouseClick(findOnScreen<QAbstractButton>(view, QStringLiteral("addAdmired")), Qt::LeftButton);
            // The whole expression is tried again on each poll, and the first half guards the
            // second while the button does not exist yet.
            QTRY_VERIFY(view->findChild<QWidget *>(QStringLiteral("removeAdmired")) &&
                        view->findChild<QWidget *>(QStringLiteral("removeAdmired"))->isVisible());
        }
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Walks the whole window, not just the page, so every control the view puts around the
        // page has to show its focus too.
        const QList<TabStop> stops = walkTabCycle(m_window.get());
        const QStringList names = stopNames(stops);
        const QString joined = names.join(QStringLiteral(", "));
        for (const QString &name : mustReach)
            QVERIFY2(names.contains(name), qPrintable(joined));
        const QStringList unseen = stopsShowingNoFocus(stops);
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QStringLiteral(", "))));
    }

    // The passage and the sample fields take no tab: Tab, sent with its tab
    // character, moves on to the next control.
    void theTextFieldsTakeNoTab_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("an admired passage") << QStringLiteral("admiredPassage");
        QTest::newRow("a writing sample") << QStringLiteral("sampleEditor");
    }
    void theTextFieldsTakeNoTab()
    {
        QFETCH(QString, field);
        VoiceLabView *view = open(false);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Where to look for the field: the page itself for the admired passage, but the separate
        // sheet for the writing sample.
        QWidget *within = nullptr;
        if (field == u"admiredPassage") {
            view->model().show(VoiceLabScreen::of(Kind::admire));
            within = view->screenWidget();
        } else {
            view->model().show(VoiceLabScreen::of(Kind::tray));
            auto *tray = qobject_cast<VoiceLabTrayView *>(view->screenWidget());
            QTest::mouseClick(tray->samplesPanel()->dropZone(), Qt::LeftButton);
            within = tray->addSampleSheet();
            QVERIFY(QTest::qWaitForWindowActive(within));
        }
        auto *edit = findOnScreen<QPlainTextEdit>(within, field);
        // findChild also returns hidden widgets, and a hidden field could not take the focus set
        // next.
        QVERIFY(edit && edit->isVisible());
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(edit, QStringLiteral("The rope"));

        pressTabKey(edit);

        // By default a QPlainTextEdit writes a tab into its text. The unchanged text shows that it
        // did not, and the moved focus shows that the key was not simply swallowed.
        QCOMPARE(edit->toPlainText(), QStringLiteral("The rope"));
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && focus != edit);
    }

    void theVerdictPickerHandsBackTheWritersChoice()
    {
        PortraitBuilder::Gap gap;
        gap.axis = VoiceAxis::plainOrnate; // work is suggested
        gap.verdict = VoiceVerdict::leave;
        // The starting point is a writer who has overruled the suggestion: "work" is suggested and
        // "leave" is chosen.
        gap.verdictIsWriters = true;
        QList<std::optional<VoiceVerdict>> chosen;
        VoiceVerdictPicker picker(gap, [&](std::optional<VoiceVerdict> verdict) { chosen << verdict; });
        picker.show();
        QTest::mouseClick(picker.findChild<QAbstractButton *>(QStringLiteral("verdict_Work")), Qt::LeftButton);
        QTest::mouseClick(picker.findChild<QAbstractButton *>(QStringLiteral("verdict_Leave")), Qt::LeftButton);
        // Picking the suggested verdict hands back nullopt, meaning no choice of the writer's own,
        // while any other pick hands back its value. So Work gives nullopt and Leave gives leave.
        QCOMPARE(chosen, (QList<std::optional<VoiceVerdict>>{std::nullopt, VoiceVerdict::leave}));
        auto *work = picker.findChild<QAbstractButton *>(QStringLiteral("verdict_Work"));
        QCOMPARE(work->toolTip(), QStringLiteral("Scrivet suggests this. Worth coaching toward."));
        QCOMPARE(picker.findChild<QAbstractButton *>(QStringLiteral("verdict_Leave"))->accessibleName(),
                 QStringLiteral("Leave, right for this kind of writing, your choice"));
        closeUp(&picker, QStringLiteral("voicelab-verdict-picker-writers"));
        gap.verdict = VoiceVerdict::work;
        gap.verdictIsWriters = false;
        // The same picker is given a new gap, now with "work" as a suggestion and not the writer's
        // choice, to capture its other look.
        picker.setGap(gap);
        closeUp(&picker, QStringLiteral("voicelab-verdict-picker-suggested"));
    }

    void axisRows()
    {
        using Mark = PortraitBuilder::Mark;
        // A mark is in pencil unless inked is passed as true, which the row's accessible name
        // reads out as "confirmed".
        const auto mark = [](double position, bool inked = false) {
            Mark m;
            m.position = position;
            m.inked = inked;
            return m;
        };
        QWidget page;
        auto *column = new QVBoxLayout(&page);
        // Left at its defaults: no marks at all, which the row has to announce as "Not heard yet."
        VoiceAxisRow::Inputs bare;
        auto *empty = new VoiceAxisRow(bare);
        column->addWidget(empty);
        VoiceAxisRow::Inputs gap;
        gap.axis = VoiceAxis::hedgedCommitted;
        gap.write = mark(30, true);
        gap.write->spread = PortraitBuilder::Spread{20, 24};
        gap.reach = mark(75);
        gap.verdict = VoiceVerdict::work;
        gap.reachHelp = QStringLiteral("Where you reach");
        auto *withGap = new VoiceAxisRow(gap);
        column->addWidget(withGap);
        VoiceAxisRow::Inputs kinds;
        kinds.axis = VoiceAxis::formalConversational;
        // The order matters. The first kind is at 62, toward conversational, and the leftmost at
        // 40, on the other side, so the expected name shows which of them the row read.
        kinds.kinds = {{Mode::reflective, mark(62)}, {Mode::narrative, mark(40)}, {Mode::analytical, mark(42)}};
        kinds.reach = mark(80);
        kinds.verdict = VoiceVerdict::leave;
        auto *withKinds = new VoiceAxisRow(kinds);
        column->addWidget(withKinds);
        page.resize(640, 140);
        page.show();
        QCoreApplication::processEvents();
        QCOMPARE(empty->accessibleName(), QStringLiteral("Plain to Ornate. Not heard yet."));
        // The write mark at 30 falls on the hedged side and is inked, so it is "confirmed". The
        // reach at 75 falls on the committed side and is not, so it is "in pencil".
        QCOMPARE(withGap->accessibleName(),
                 QStringLiteral("Hedged to Committed. You write a little toward hedged, "
                                "confirmed. You reach a little toward committed, in pencil."));
        // Without a write mark the first kind as given speaks, not the leftmost dot.
        QCOMPARE(withKinds->accessibleName(),
                 QStringLiteral("Formal to Conversational. You write a little toward conversational, in pencil. You "
                                "reach a little toward conversational, in pencil."));
        // Meaningful only after the page has been shown and laid out, as above; before that the
        // row would not have its real height.
        QCOMPARE(withKinds->height(), 44);
        closeUp(&page, QStringLiteral("voicelab-axis-rows"), 2);
    }
};

// Supplies main() with a QApplication and runs the tests. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestVoiceLabScreens)
#include "tst_voicelab_screens.moc"
