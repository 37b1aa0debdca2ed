/*
 * Drives the application's startup, windows and quit through real ScrivetApp and AppWindows
 * objects. Each case passes a data folder name of its own to the setup and builds the app before
 * the windows that refer to it. Cases that check what a quit saved note the store path and piece
 * id first, because the services are gone afterwards, then open the store file again. Where a call
 * blocks in a nested event loop, such as the quit sheet's, a zero-delay timer is queued before the
 * call so that its callback runs inside it.
 */
#include "../app/TestFolders.h"
#include "../shell/TestScreens.h"
#include "PlainSql.h"
#include "ScriptedFileChooser.h"
#include "StartupFixture.h"
#include "UnstartedWordListRead.h"
#include "app/MainWindow.h"
#include "brief/engine/BriefExtractionCoordinator.h"
#include "llm/LLMClient.h"
#include "model/brief/BriefDocument.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "shell/AppWindows.h"
#include "shell/ContentView.h"
#include "shell/SettingsView.h"
#include "shell/core/RailCeremonyController.h"
#include "startup/AppServices.h"
#include "startup/TerminationSignals.h"
#include "startup/WritingBackupService.h"
#include "startup/WritingBackupSettingsModel.h"
#include "store/Context.h"
#include "workspace/MentorContextStore.h"
#include "workspace/MentorPresenceController.h"
#include "workspace/PhaseCoordinator.h"
#include "workspace/PieceModelWork.h"
#include "workspace/WorkspaceStore.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPromise>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <csignal>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// Calls `onPaint` as each paint event reaches the watched window, before the
// window paints.
class WindowPaints final : public QObject {
public:
    WindowPaints(QWidget &window, std::function<void()> onPaint) : m_onPaint(std::move(onPaint))
    {
        // The filter sits on the window alone, so paint events of its child widgets are not
        // reported. Qt drops the filter when this object is destroyed.
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The callback runs before the event is passed on, so it sees the state the window is
        // about to be painted from.
        if (event->type() == QEvent::Paint)
            m_onPaint();
        // Returning false hands the event on; returning true would swallow the paint and leave the
        // window blank.
        return false;
    }

private:
    std::function<void()> m_onPaint;
};

} // namespace

// One instance runs all the cases, so they share m_dir, and a folder name used twice would let a
// case find an earlier one's store. Qt Test runs private slots that take no parameters and return
// nothing, which is why the static helpers between the cases are not run as tests. A slot ending
// in _data supplies the rows for the case it is named after.
class TestStartup : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Only builds the path and creates nothing; a case that needs the folder, or a file in its
    // place, leaves that to the app or makes it itself.
    QString data(const QString &name) const { return m_dir.filePath(name); }

    // A stored piece, ready to be renamed while another connection holds the
    // store's write lock.
    static Project *lockedStoreWithUnsavedTitle(ScrivetApp &app)
    {
        // The piece is saved while the store is still free. The caller then takes the write lock
        // on a second connection and renames the piece, so that only the rename fails to save.
        store::Context &context = app.services()->sharedModelContext();
        auto *project = context.insert(std::make_unique<Project>(QStringLiteral("Kept"), QString(), std::nullopt,
                                                                 std::nullopt, Phase::composition, SystemClock()));
        // Null tells the caller that the piece never reached the store. Otherwise the pointer
        // refers to an object handed over to the context and must not be used once the services
        // are closed.
        return context.save() ? project : nullptr;
    }

private Q_SLOTS:
    void aTestHostBuildsItsServicesOnAFreshStore()
    {
        // The second argument makes this a test host. The folder is still passed in, so the case
        // can check that it is not created.
        ScrivetApp app(startupSetup(data(QStringLiteral("host")), true));
        QVERIFY(app.isTestHost());
        QVERIFY(!app.storeFailure());
        AppServices *services = app.services();
        QVERIFY(services);
        QVERIFY(
            services->sharedModelContext().path().startsWith(QDir::tempPath() + QStringLiteral("/ScrivetTestHost-")));
        QVERIFY2(!QFileInfo::exists(data(QStringLiteral("host"))), "a test host leaves the application folder alone");
        QCOMPARE(services->mentorContextStore().windowSize(), 32);
        QCOMPARE(services->phaseCoordinator().current(), Phase::discovery);
        WorkspaceStore &workspace = services->workspace();
        QCOMPARE(&workspace.modelContext(), &services->sharedModelContext());
        QVERIFY(workspace.hedgeJudge() && workspace.voicePieceReader() && workspace.voicePortraitWriter() &&
                workspace.voiceImitator());
        QVERIFY(!workspace.diffSummaryService());
        QCOMPARE(app.llmClient().keychain().service(), AppIdentity::identifier);
        QCOMPARE(app.llmClient().keychain().account(), QStringLiteral("anthropic-api-key"));
        QCOMPARE(app.llmClient().keychain().legacyService(), std::optional(AppIdentity::legacyKeychainService));
        QCOMPARE(app.mentorPresenceController().invocationNonce(), 0);
        QVERIFY(app.storeCommandsEnabled());
        // A test host's store lies outside m_dir, so m_dir's own cleanup does not reach it. The
        // path names the folder one level above the one holding the store file: for A/B/file, that
        // is A.
        QDir(QFileInfo(services->sharedModelContext().path()).absolutePath() + QStringLiteral("/.."))
            .removeRecursively();
    }

    void withoutTheVariableTheApplicationFolderIsUsed()
    {
        ScrivetApp app(startupSetup(data(QStringLiteral("own")), false));
        QVERIFY(!app.isTestHost());
        QVERIFY(app.services());
        // The whole path is compared, so a change to any folder or file name below the data folder
        // fails here.
        QCOMPARE(app.services()->sharedModelContext().path(),
                 data(QStringLiteral("own")) + QStringLiteral("/Scrivet Dazu/store/scrivet.store"));
    }

    // A later showing, a restore from minimised or a second start's
    // activation runs no second launch: the Trash is purged and the writer
    // placed once per process.
    void theLaunchRunsOncePerLaunch()
    {
        ScrivetApp app(startupSetup(data(QStringLiteral("launch")), false));
        AppWindows windows(app);
        // Building the app and its windows does not count as a launch; only showing the main
        // window leads to one.
        QCOMPARE(app.launchCount(), 0);
        windows.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow()));
        // The launch runs from the event loop after the window is shown, so the count is polled
        // rather than read at once.
        QTRY_COMPARE(app.launchCount(), 1);
        WorkspaceStore &workspace = app.services()->workspace();
        // Serves as a marker: a second launch would place the writer again, and the location would
        // no longer be the library at the end.
        workspace.setLocation(WorkspaceLocation::library);

        windows.mainWindow().hide();
        windows.showMainWindow();
        windows.mainWindow().showMinimized();
        windows.activate();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow()));
        // Two rounds, so that work queued by an event in the first round also gets its turn before
        // the count is read.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(app.launchCount(), 1);
        QCOMPARE(workspace.location(), WorkspaceLocation::library);
        // Even a direct call leaves the count at 1, so the guard lies in the task itself and not
        // just in the code that schedules it.
        app.runLaunchTask();
        QCOMPARE(app.launchCount(), 1);
        QCOMPARE(windows.mainWindow().size(), QSize(1440, 900));
    }

    // A launch paints its window without the voice measures' word list; the
    // list's read starts once the window is painted and the event loop idle.
    void theWordListIsReadOnceTheWindowIsPainted()
    {
        // Declared first, so it is in place before any code of the app runs and is destroyed after
        // both the app and the windows.
        UnstartedWordListRead unstarted;
        ScrivetApp app(startupSetup(data(QStringLiteral("word-list")), false));
        AppWindows windows(app);
        // Empty means that no paint has come yet, which keeps that apart from a paint that found
        // the read not started. Later paints leave the value alone.
        std::optional<bool> startedAtFirstPaint;
        // Declared after the windows and the values it captures by reference, so it is destroyed
        // before them and cannot be called with any of them gone.
        const WindowPaints paints(windows.mainWindow(), [&] {
            if (!startedAtFirstPaint)
                startedAtFirstPaint = unstarted.started();
        });
        windows.showMainWindow();
        // Checked before the event loop has run again, so showing the window must not itself start
        // the read.
        QVERIFY(!unstarted.started());
        QTRY_VERIFY(startedAtFirstPaint);
        // The star reads the recorded value; the line before only established that a paint had
        // happened.
        QVERIFY(!*startedAtFirstPaint);
        QTRY_VERIFY(unstarted.started());
    }

    void aFailingStoreShowsTheRecoveryScreenAndDisablesItsCommands()
    {
        // A plain file occupies the path of the data folder, so no folder can be created there and
        // the store cannot open. The app still has to come up, with a failure to report and no
        // services.
        const QString blocked = data(QStringLiteral("blocked"));
        QVERIFY(writeAll(blocked, "a file where the data folder should be"));
        ScrivetApp app(startupSetup(blocked, false));
        QVERIFY(!app.services());
        QVERIFY(app.storeFailure());
        QVERIFY(!app.storeCommandsEnabled());

        AppWindows windows(app);
        windows.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow()));
        QVERIFY(windows.mainWindow().findChild<QWidget *>(QStringLiteral("storeRecovery")));
        for (const QString &name : {QStringLiteral("startNewWritingRoom"), QStringLiteral("backToYourDraft")})
            QVERIFY2(!windows.action(name)->isEnabled(), qPrintable(name));
        QAction *ask = windows.action(QStringLiteral("askTheMentor"));
        QVERIFY(ask->isEnabled());
        QCOMPARE(ask->shortcut(), QKeySequence(QStringLiteral("Ctrl+/")));
        // The mentor command stays usable without services, and each trigger counts: from 0, two
        // triggers give 2.
        ask->trigger();
        ask->trigger();
        QCOMPARE(app.mentorPresenceController().invocationNonce(), 2);
        QVERIFY(windows.action(QStringLiteral("settings"))->isEnabled());
        QCOMPARE(windows.action(QStringLiteral("settings"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
        // The window has been exposed, yet no launch has run: with no store there is nothing for
        // one to work on.
        QCOMPARE(app.launchCount(), 0);
        windows.openSettings();
        QVERIFY(windows.settingsWindow().isVisible());
    }

    void theMenuCommandsReachTheWorkspace()
    {
        ScrivetApp app(startupSetup(data(QStringLiteral("menus")), false));
        AppWindows windows(app);
        WorkspaceStore &workspace = app.services()->workspace();
        QCOMPARE(windows.action(QStringLiteral("startNewWritingRoom"))->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+N")));
        QCOMPARE(windows.action(QStringLiteral("backToYourDraft"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+1")));
        // Moves away from the workshop first, so that the command has a change to make and the
        // check below cannot pass by itself.
        workspace.setLocation(WorkspaceLocation::library);
        windows.action(QStringLiteral("backToYourDraft"))->trigger();
        QCOMPARE(workspace.location(), WorkspaceLocation::workshop);
        // Ctrl+1 is a way back the rail's ceremony counts.
        QCOMPARE(app.railCeremony().cmd1UsesEver(), qint64(1));
        QVERIFY(app.railCeremony().lastReturnAt());
    }

    // With the store open the window shows the rail and the desk, with the
    // Word import behind the desk's link.
    void theMainWindowShowsTheRailAndTheDesk()
    {
        ScrivetApp app(startupSetup(data(QStringLiteral("window")), false));
        AppWindows windows(app);
        QVERIFY(windows.contentView());
        windows.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow()));
        // Opening the desk changes the store at once, but the window's content is rebuilt later,
        // so the link is polled for while the rail can be checked directly.
        app.services()->workspace().openNewDraftDesk();
        QVERIFY(windows.mainWindow().findChild<QWidget *>(QStringLiteral("workspaceRail"))->isVisible());
        // The content follows once the turn that moved the store is over.
        QTRY_VERIFY(windows.mainWindow().findChild<QWidget *>(QStringLiteral("openWordFile")));
        QVERIFY(windows.mainWindow().findChild<QWidget *>(QStringLiteral("openWordFile"))->isVisible());
    }

    // The application's setup may carry the file panels: the screens and the
    // desk's Word link ask through them instead of the desktop's.
    void theSetupsFileChooserIsTheOneTheWindowsAsk()
    {
        ScrivetApp::Setup setup = startupSetup(data(QStringLiteral("chooser")), false);
        // The setup and this case share the chooser, so it can still be given answers and
        // inspected after the setup has been moved into the app.
        auto chooser = std::make_shared<ScriptedFileChooser>();
        setup.fileChooser = chooser;
        ScrivetApp app(std::move(setup));
        AppWindows windows(app);
        QVERIFY(windows.screenContext());
        // Compares addresses, as the windows must ask this very object and not another chooser of
        // the same kind.
        QCOMPARE(&windows.screenContext()->fileChooser, static_cast<FileChooser *>(chooser.get()));
        windows.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow()));
        app.services()->workspace().openNewDraftDesk();
        QAbstractButton *link = nullptr;
        // The assignment is part of the polled condition, so the lookup is repeated until the link
        // exists and the pointer is then ready for the click. The extra parentheses mark the
        // assignment as intended.
        QTRY_VERIFY((link = windows.mainWindow().findChild<QAbstractButton *>(QStringLiteral("openWordFile"))));
        // The answer, here no file, is set before the click, so that it is ready when the request
        // arrives.
        chooser->answerOpen(std::nullopt);
        QTest::mouseClick(link, Qt::LeftButton);
        QTRY_COMPARE(chooser->openRequests.size(), 1);
        QCOMPARE(chooser->openRequests.first().nameFilters, QStringList{FileChooser::docxFilter()});
        QCOMPARE(chooser->unanswered, 0);
    }

    // After quitting, the window keeps nothing that points at the closed
    // services: the unsaved-changes warning's event loop may still paint it.
    void quittingLetsTheWindowGoOfTheServices()
    {
        ScrivetApp app(startupSetup(data(QStringLiteral("release")), false));
        AppWindows windows(app);
        windows.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow()));
        app.services()->workspace().openNewDraftDesk();
        windows.openSettings();
        // Goes through the app and not through the windows, so the windows have to notice the quit
        // themselves and let go of the services.
        app.quit();
        QVERIFY(!windows.contentView());
        QVERIFY(!windows.mainWindow().findChild<QWidget *>(QStringLiteral("workspaceRail")));
        QVERIFY(!windows.backupSetupSheet());
        // Grabbing paints the window and its children at once, so a widget that still reached for
        // the services would do so here. Opening the settings afterwards tries the same for that
        // window; neither call has a result to check.
        windows.mainWindow().grab();
        windows.openSettings();
    }

    // The controls of a window that take focus from Tab, in the order they
    // stand: top to bottom, then left to right.
    static QStringList visualOrder(QWidget &window)
    {
        QList<QWidget *> controls;
        // Asks for visibility relative to the window, so the answer does not depend on the window
        // itself being shown. The focus policy is tested by bit: StrongFocus includes TabFocus and
        // passes, while ClickFocus does not.
        for (QWidget *child : window.findChildren<QWidget *>())
            if (child->isVisibleTo(&window) && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus))
                controls << child;
        // The controls have different parents, so their corners are mapped to the window before
        // they are compared. Rows are told apart by the exact top edge: a control at x 200, y 40
        // comes before one at x 10, y 41, and x decides only where y is equal.
        std::sort(controls.begin(), controls.end(), [&window](QWidget *a, QWidget *b) {
            const QPoint pa = a->mapTo(&window, QPoint(0, 0)), pb = b->mapTo(&window, QPoint(0, 0));
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        QStringList names;
        for (QWidget *control : controls)
            names << control->objectName();
        return names;
    }

    static QStringList tabOrder(QWidget &window, const QString &first, qsizetype count)
    {
        // The window must be active and hold a child named by `first`, since focus is tracked for
        // the whole application and the child is used directly.
        auto *start = window.findChild<QWidget *>(first);
        start->setFocus(Qt::TabFocusReason);
        // The list begins with the control that really has the focus, so a control that refused it
        // shows up as a wrong first name.
        QStringList names{QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString()};
        // Each Tab goes to whichever control has the focus at that moment. For a count of 3 the
        // first name is already there and two presses follow, so the walk stops before it wraps
        // round to the start.
        while (names.size() < count) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            names << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        }
        return names;
    }

    // Settings opens centred over the main window, Tab follows the form as
    // it stands (also after the backup section changed its buttons), and
    // Escape and Ctrl+W close it.
    void theSettingsWindowOpensOverTheMainWindowAndFollowsTheKeyboard()
    {
        ScrivetApp app(startupSetup(data(QStringLiteral("settings")), false));
        AppWindows windows(app);
        windows.mainWindow().move(120, 60);
        windows.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow()));
        // The launch offers the backup setup first; the writer puts it off.
        QTRY_VERIFY(windows.backupSetupSheet());
        // Putting the sheet off matters for the keyboard checks, which need the focus to be free
        // to move to the settings window. The sheet is let go of later, so the next line polls for
        // it.
        windows.backupSetupSheet()->done(QDialog::Rejected);
        QTRY_VERIFY(!windows.backupSetupSheet());
        windows.openSettings();
        SettingsView &settings = windows.settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&settings));
        // Centred over the main window, as far as the screen allows.
        const QRect frame = settings.frameGeometry();
        const QRect screen = settings.screen()->availableGeometry();
        const QPoint centre = windows.mainWindow().frameGeometry().center();
        QVERIFY2(screen.contains(frame),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height())
                                .arg(screen.width())
                                .arg(screen.height())));
        // Accepts a centre within 2 pixels of the wanted one, or a window held back by the screen
        // edge on the side it would have to move to. With a centre at 500, 560 wanted and the
        // right edge on the screen's right edge, it passes; with 440 wanted, it passes only if the
        // left edge touches the screen's left edge.
        const auto centred = [](int at, int wanted, int low, int high, int edgeLow, int edgeHigh) {
            return std::abs(at - wanted) <= 2 || (wanted > at && high == edgeHigh) || (wanted < at && low == edgeLow);
        };
        QVERIFY2(centred(frame.center().x(), centre.x(), frame.left(), frame.right(), screen.left(), screen.right()),
                 qPrintable(QStringLiteral("x %1 for %2").arg(frame.center().x()).arg(centre.x())));
        QVERIFY2(centred(frame.center().y(), centre.y(), frame.top(), frame.bottom(), screen.top(), screen.bottom()),
                 qPrintable(QStringLiteral("y %1 for %2").arg(frame.center().y()).arg(centre.y())));
        auto *packageNote = settings.findChild<QLabel *>(QStringLiteral("updatesNote"));
        QVERIFY(packageNote && packageNote->isVisible());
        QVERIFY(packageNote->text().contains(QStringLiteral("package manager")));

        // The expected order is worked out from where the controls stand, not written down, so the
        // form may be rearranged as long as Tab follows it.
        QStringList expected = visualOrder(settings);
        QVERIFY(expected.contains(QStringLiteral("chooseFolder")));
        QCOMPARE(tabOrder(settings, expected.first(), expected.size()), expected);

        QTemporaryDir folder;
        app.services()->writingBackup().chooseFolder(folder.path());
        // The choice's first copy runs on a thread of its own, and the form
        // changes again once it lands: the order is read when the form
        // shows that copy.
        QTRY_VERIFY(std::ranges::any_of(settings.findChildren<QWidget *>(QStringLiteral("lastBackup")),
                                        [&settings](QWidget *row) { return row->isVisibleTo(&settings); }));
        // Applies any pending layout at once. Otherwise the positions could still be those from
        // before the backup section changed, and the expected order would be wrong.
        settings.layout()->activate();
        expected = visualOrder(settings);
        // Proves that the form is now in its second state; without this, the comparison could
        // repeat the one made before the folder was chosen.
        QVERIFY(expected.contains(QStringLiteral("turnOff")));
        QCOMPARE(tabOrder(settings, expected.first(), expected.size()), expected);

        // Opens the settings afresh each time, so the second call also shows that the window can
        // be reopened after closing. The keys go to the text field, because they have to work
        // while the writer is typing there. A failed check inside leaves only this lambda, but the
        // case still counts as failed.
        const auto closesWith = [&](const QKeySequence &keys) {
            windows.openSettings();
            QVERIFY(QTest::qWaitForWindowExposed(&settings));
            QApplication::setActiveWindow(&settings);
            auto *field = settings.findChild<QWidget *>(QStringLiteral("apiKeyField"));
            field->setFocus();
            QTest::keySequence(field, keys);
            QTRY_VERIFY2(!settings.isVisible(), qPrintable(keys.toString()));
        };
        closesWith(QKeySequence(Qt::Key_Escape));
        closesWith(QKeySequence(Qt::CTRL | Qt::Key_W));
    }

    // How the writer asks to quit, and what they answer when the last save
    // failed: every way asks before anything is torn down.
    void aFailedSaveOffersToStayBeforeQuitting_data()
    {
        // The values menu and close are matched by name in the case, and any other value calls the
        // quit directly. The second column picks the button pressed on the sheet.
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("stays");
        QTest::newRow("menu, stays") << QStringLiteral("menu") << true;
        QTest::newRow("close, stays") << QStringLiteral("close") << true;
        QTest::newRow("close, quits") << QStringLiteral("close") << false;
        QTest::newRow("call, quits") << QStringLiteral("call") << false;
    }

    void aFailedSaveOffersToStayBeforeQuitting()
    {
        QFETCH(QString, way);
        QFETCH(bool, stays);
        // The row's name goes into the folder name, so no row meets a store left behind by
        // another.
        ScrivetApp app(
            startupSetup(data(QStringLiteral("stay-") + QString::fromLatin1(QTest::currentDataTag())), false));
        AppWindows windows(app);
        windows.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow()));
        Project *piece = lockedStoreWithUnsavedTitle(app);
        QVERIFY(piece);
        // BEGIN IMMEDIATE takes SQLite's write lock straight away instead of at the first write,
        // so the app's saves fail for as long as this transaction stays open.
        PlainSql other(app.services()->sharedModelContext().path());
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        // Each call covers one message and has to come before it; the case fails if the expected
        // warning never arrives. This one belongs to the save the rename makes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Workspace\\] A save failed")));
        app.services()->workspace().renameProject(*piece, QStringLiteral("Unsaved"));
        QVERIFY(app.services()->workspace().saveFailing());
        // The quit is decided, before it begins, only when the writer quits.
        QList<bool> hadQuitWhenDecided;
        // Adds one entry per signal, holding whether the app had already quit, so the list shows
        // both how often and when the decision was announced.
        connect(&windows, &AppWindows::quitDecided, this, [&] { hadQuitWhenDecided.append(app.hasQuit()); });

        bool asked = false;
        // Queued before the quit is requested and run by the sheet's own event loop. Without a
        // sheet it returns early, `asked` stays false and the check after the quit fails.
        QTimer::singleShot(0, this, [&] {
            QDialog *sheet = windows.quitSheet();
            if (!sheet)
                return;
            // Nothing is torn down while the writer decides.
            asked = sheet->isVisible() && app.services() && windows.contentView() && !app.hasQuit() &&
                hadQuitWhenDecided.isEmpty();
            auto *button = sheet->findChild<QAbstractButton *>(stays ? QStringLiteral("stayInScrivet")
                                                                     : QStringLiteral("quitAnyway"));
            QVERIFY(button);
            button->click();
        });
        // Asking to quit tries to save once and fails. A writer who quits anyway causes one more
        // failing attempt, hence one warning for the rows that stay and two for those that quit.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Workspace\\] A save failed")));
        if (!stays)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Workspace\\] A save failed")));
        if (way == QStringLiteral("menu"))
            windows.action(QStringLiteral("quit"))->trigger();
        else if (way == QStringLiteral("close"))
            windows.mainWindow().close();
        else
            windows.quitApplication();
        QVERIFY(asked);
        QVERIFY(!windows.quitSheet());
        QCOMPARE(app.hasQuit(), !stays);
        // Staying announces nothing. Quitting announces once, with false, meaning that the
        // decision came before the app began to quit.
        QCOMPARE(hadQuitWhenDecided, stays ? QList<bool>() : QList<bool>{false});
        if (!stays)
            return;
        QVERIFY(app.services());
        QVERIFY(windows.contentView());
        QVERIFY(windows.mainWindow().isVisible());

        // Once the store writes again, the quit asks nothing.
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        bool askedAgain = false;
        // Should a sheet appear after all, it is answered here, so that the case fails on
        // `askedAgain` instead of waiting for ever.
        QTimer::singleShot(0, this, [&] {
            if (QDialog *sheet = windows.quitSheet()) {
                askedAgain = true;
                sheet->done(QDialog::Accepted);
            }
        });
        windows.quitApplication();
        QVERIFY(!askedAgain);
        QVERIFY(app.hasQuit());
        // A single entry for the whole case: the first request, where the writer stayed, added
        // none.
        QCOMPARE(hadQuitWhenDecided, QList<bool>{false});
    }

    // A termination request while the sheet waits ends the application,
    // after a last save attempt, without the writer's answer.
    void terminationEndsAQuitWaitingOnTheWriter()
    {
        ScrivetApp app(startupSetup(data(QStringLiteral("term")), false));
        AppWindows windows(app);
        TerminationSignals termination;
        connect(&termination, &TerminationSignals::terminationRequested, &windows, &AppWindows::terminate);
        windows.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow()));
        Project *piece = lockedStoreWithUnsavedTitle(app);
        const QUuid id = piece->id();
        const QString path = app.services()->sharedModelContext().path();
        // Held by pointer so that the timer below can close the connection in the middle of the
        // quit, which ends its transaction and releases the lock.
        auto other = std::make_unique<PlainSql>(path);
        QVERIFY(other->exec(QStringLiteral("BEGIN IMMEDIATE")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Workspace\\] A save failed")));
        app.services()->workspace().renameProject(*piece, QStringLiteral("Saved at the end"));
        // The second expected warning is for the attempt made before the sheet is shown. None is
        // set up for the last attempt, which has to succeed.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Workspace\\] A save failed")));
        QSignalSpy decided(&windows, &AppWindows::quitDecided);

        bool asked = false;
        QTimer::singleShot(0, this, [&] {
            QDialog *sheet = windows.quitSheet();
            if (!sheet)
                return;
            // While the sheet waits, the quit must not have been announced yet. The lock is
            // released before the signal is raised, so the save that the signal leads to finds the
            // store free.
            asked = decided.isEmpty();
            other.reset(); // the store is free again for the last attempt
            ::raise(SIGTERM);
            // Only a guard against a hang: the signal's notifier ends the sheet.
            QTimer::singleShot(10000, sheet, [sheet] { sheet->done(QDialog::Rejected); });
        });
        windows.quitApplication();
        QVERIFY(asked);
        // One announcement, although the termination request arrived while another quit was still
        // under way.
        QCOMPARE(decided.size(), 1);
        QVERIFY(app.hasQuit());
        QVERIFY(!app.services());
        auto reopened = store::Context::open(path);
        QVERIFY(reopened);
        // The rename failed to save twice, so finding it in the reopened store shows that it was
        // kept in memory and written by the last attempt.
        QCOMPARE(reopened->object<Project>(id)->title(), QStringLiteral("Saved at the end"));
    }

    // Quitting commits the editor's pending text, saves it and closes the
    // store, once.
    void quitFlushesThePendingEditSavesAndClosesTheStore()
    {
        const QString folder = data(QStringLiteral("quit"));
        ScrivetApp app(startupSetup(folder, false));
        WorkspaceStore &workspace = app.services()->workspace();
        store::Context &context = app.services()->sharedModelContext();
        const QString path = context.path();
        auto *project = context.insert(std::make_unique<Project>(QStringLiteral("Kept"), QString(), std::nullopt,
                                                                 std::nullopt, Phase::composition, SystemClock()));
        QVERIFY(context.save());
        // Copied now, because the piece goes away with its context during the quit.
        const QUuid id = project->id();
        int flushes = 0;
        // Stands in for an editor with uncommitted text. It changes the piece without saving, so
        // the new title reaches the file only if the quit saves after the flush.
        workspace.setPendingEditFlush(WorkspaceStore::PendingEditFlush{this, [&] {
                                                                           ++flushes;
                                                                           project->title.set(QStringLiteral("Typed"));
                                                                       }});
        QCOMPARE(app.quit(), false);
        QCOMPARE(flushes, 1);
        QVERIFY(!app.services());
        // A second quit has no services left to work with and must not call the flush again, which
        // would write to a piece that no longer exists.
        QCOMPARE(app.quit(), false);
        QCOMPARE(flushes, 1);

        auto reopened = store::Context::open(path);
        QVERIFY(reopened);
        QCOMPARE(reopened->object<Project>(id)->title(), QStringLiteral("Typed"));
    }

    // A quit closes the window at once and lets the model work still running
    // for a piece land before the last save; work that outlasts the wait is
    // cancelled and the store closes all the same.
    void quitLetsThePiecesRunningWorkLand()
    {
        ScrivetApp::Setup setup = startupSetup(data(QStringLiteral("quit-work")), false);
        // Keeps the case short, as the work that never ends makes the quit use up its whole wait.
        setup.pieceWorkWaitAtQuit = std::chrono::milliseconds(50);
        ScrivetApp app(std::move(setup));
        AppWindows windows(app);
        store::Context &context = app.services()->sharedModelContext();
        const QString path = context.path();
        auto *project = context.insert(std::make_unique<Project>(QStringLiteral("Asked"), QString(), std::nullopt,
                                                                 std::nullopt, Phase::composition, SystemClock()));
        QVERIFY(context.save());
        const QUuid id = project->id();
        windows.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow()));

        PieceModelWork &work = app.services()->workspace().pieceWork();
        // These promises play the model's part: the first is completed during the wait, the second
        // is left running until the wait gives up on it.
        QPromise<QString> reply;
        QPromise<QString> endless;
        reply.start();
        endless.start();
        // Becomes null once the context is destroyed, so a reply that lands too late changes
        // nothing. The handler also looks the piece up by id instead of keeping a pointer to it.
        QPointer<store::Context> landing(&context);
        work.follow<QString>(id, QStringLiteral("harvest"), reply.future(), [landing, id](QFuture<QString> finished) {
            // A cancelled future may end without a result, and asking such a future for one is not
            // allowed, so the count is checked first.
            if (landing && finished.resultCount())
                landing->object<Project>(id)->title.set(finished.result());
        });
        work.track(id, endless.future(), QStringLiteral("reading"));
        std::optional<bool> windowShownDuringTheWait;
        // Runs inside the quit's wait. It notes whether the window is still shown before finishing
        // the reply, so the value belongs to the time when work was still outstanding.
        QTimer::singleShot(0, this, [&] {
            windowShownDuringTheWait = windows.mainWindow().isVisible();
            reply.addResult(QStringLiteral("Landed"));
            reply.finish();
        });
        windows.quitApplication();
        QVERIFY(app.hasQuit());
        // Compared with a filled optional, so a timer that never ran fails as well as a window
        // that was still visible.
        QCOMPARE(windowShownDuringTheWait, std::optional(false));
        QVERIFY(endless.future().isCanceled());
        // Cancelling only asks the work to stop; the future counts as finished once its promise
        // says so.
        endless.finish();

        auto reopened = store::Context::open(path);
        QVERIFY(reopened);
        QCOMPARE(reopened->object<Project>(id)->title(), QStringLiteral("Landed"));
    }

    // Brief extractions waiting their turn behind the three that run at once
    // are sent as the quit begins its wait, so that wait covers them too.
    void quitSendsTheBriefExtractionsStillWaiting()
    {
        ScrivetApp::Setup setup = startupSetup(data(QStringLiteral("quit-briefs")), false);
        setup.pieceWorkWaitAtQuit = std::chrono::milliseconds(50);
        ScrivetApp app(std::move(setup));
        store::Context &context = app.services()->sharedModelContext();
        auto *project = context.insert(std::make_unique<Project>(QStringLiteral("Paper"), QString(), std::nullopt,
                                                                 std::nullopt, Phase::composition, SystemClock()));
        BriefExtractionCoordinator &extraction = app.services()->briefExtraction();
        // Four documents are one more than may run at once, so the first three start and the
        // fourth has to wait.
        for (int i = 0; i < 4; ++i) {
            auto *document = context.insert(std::make_unique<BriefDocument>(BriefRole::rubric, QStringLiteral("Brief"),
                                                                            QStringLiteral("Answer the question."),
                                                                            std::nullopt, SystemClock()));
            document->project.set(project);
            extraction.extract(*document);
        }
        QVERIFY(context.save());
        // Makes sure that one extraction really is waiting, since otherwise the count of 4 below
        // would prove nothing about the quit.
        QCOMPARE(extraction.activeRunCount(), BriefExtractionCoordinator::maxConcurrentRuns);
        std::optional<int> sentAsTheWaitBegan;
        // Reads the count while the services are still open. Qt calls slots in the order they were
        // connected, so this one sees the effect of those connected earlier.
        connect(&app.services()->workspace().pieceWork(), &PieceModelWork::landingBeforeQuit, this,
                [&] { sentAsTheWaitBegan = app.services()->briefExtraction().activeRunCount(); });
        app.quit();
        QCOMPARE(sentAsTheWaitBegan, std::optional(4));
    }

    // Quitting tells the room shown that it is leaving before the last save:
    // its typing is committed once, before the services close and the room
    // is destroyed.
    void quitCommitsTheRoomsTypingBeforeTheLastSave()
    {
        const QString folder = data(QStringLiteral("quit-room"));
        ScrivetApp app(startupSetup(folder, false));
        AppWindows windows(app);
        RoomLog log;
        // Registered before the piece is started and the window shown, so the window builds this
        // room for the composition phase.
        registerTestRoom(windows.screenRegistry(), Phase::composition, log);
        WorkspaceStore &workspace = app.services()->workspace();
        workspace.startProject(QStringLiteral("Kept"), std::nullopt, std::nullopt, Phase::composition);
        windows.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow()));
        // The room is built some time after the window is shown. Once the checked cast has
        // succeeded, the plain cast on the next line is sound.
        QTRY_VERIFY(dynamic_cast<TestRoom *>(windows.contentView()->room()));
        auto *room = static_cast<TestRoom *>(windows.contentView()->room());
        room->type(QStringLiteral("Typed"), false);
        // Puts the app's closing signal into the same log as the room's events, so their order can
        // be compared by position.
        QObject::connect(&app, &ScrivetApp::servicesClosing, [&log] { log.events << QStringLiteral("closing"); });
        const QString storePath = app.services()->sharedModelContext().path();
        app.quit();
        // The deletion of the room is deferred to an event loop, and none runs between the quit
        // and the checks, so such deletions are carried out by hand before they are counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Exact counts catch a room told twice. They also back the order check below: a missing
        // event has index -1, which would otherwise let an absent "flushed" pass as earlier.
        QCOMPARE(log.count(QStringLiteral("leaving")), 1);
        QCOMPARE(log.count(QStringLiteral("flushed")), 1);
        QCOMPARE(log.count(QStringLiteral("destroyed")), 1);
        // Committed before the last save and the services' closing, so the
        // store file holds it.
        QVERIFY(log.events.indexOf(QStringLiteral("flushed")) < log.events.indexOf(QStringLiteral("closing")));
        // Reads the file through a connection of its own, so only what was committed counts, and
        // the list also shows that there is exactly one piece.
        QCOMPARE(PlainSql(storePath).texts(QStringLiteral("SELECT title FROM Project")),
                 QStringList{QStringLiteral("Typed")});
    }
};

// Creates the QApplication that the widgets need and runs the cases. The include after it brings
// in the generated meta-object code, which a Q_OBJECT class defined in a source file requires.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
