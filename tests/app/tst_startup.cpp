/*
 * Runs the application object from start to quit, on its own or under its windows, and checks what
 * holds at each stage. Tests give ScrivetApp a data path of their own under one temporary
 * directory, so that no store is shared between them. AppWindows works on the app it is given and
 * is declared after it, so it is destroyed first. When the store opens, the services exist and the
 * window shows the rail and the content; when it does not, services() is null and the recovery
 * screen appears. Quitting flushes, saves and closes, in that order.
 */
#include "../shell/TestScreens.h"
#include "StartupFixture.h"
#include "TestFolders.h"
#include "app/MainWindow.h"
#include "llm/LLMClient.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "shell/AppWindows.h"
#include "shell/ContentView.h"
#include "shell/SettingsView.h"
#include "shell/core/RailCeremonyController.h"
#include "startup/AppServices.h"
#include "store/Context.h"
#include "workspace/MentorContextStore.h"
#include "workspace/MentorPresenceController.h"
#include "workspace/PhaseCoordinator.h"
#include "workspace/WorkspaceStore.h"

#include <QAction>
#include <QDir>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;

class TestStartup : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString data(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void aTestHostBuildsItsServicesOnAFreshStore()
    {
        ScrivetApp app(startupSetup(data(QStringLiteral("host")), true));
        QVERIFY(app.isTestHost());
        QVERIFY(!app.storeFailure());
        AppServices *services = app.services();
        QVERIFY(services);
        // A test host keeps its store in a folder of its own under the system's temporary
        // directory, not in the folder passed to startupSetup(), which must not even come into
        // being.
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
        // The store folder lies outside m_dir, so the test clears it itself, starting one level
        // above the folder that holds the store file.
        QDir(QFileInfo(services->sharedModelContext().path()).absolutePath() + QStringLiteral("/.."))
            .removeRecursively();
    }

    void withoutTheVariableTheApplicationFolderIsUsed()
    {
        ScrivetApp app(startupSetup(data(QStringLiteral("own")), false));
        QVERIFY(!app.isTestHost());
        QVERIFY(app.services());
        QCOMPARE(app.services()->sharedModelContext().path(),
                 data(QStringLiteral("own")) + QStringLiteral("/Scrivet Dazu/store/scrivet.store"));
    }

    void theLaunchRunsOncePerShowing()
    {
        ScrivetApp app(startupSetup(data(QStringLiteral("launch")), false));
        AppWindows windows(app);
        // Building the windows is not yet a launch. The count rises some time after the window is
        // shown, which is why the checks below wait for it, and showing the same window again
        // raises it again.
        QCOMPARE(app.launchCount(), 0);
        windows.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow()));
        QTRY_COMPARE(app.launchCount(), 1);
        windows.mainWindow().hide();
        windows.showMainWindow();
        QTRY_COMPARE(app.launchCount(), 2);
        QCOMPARE(windows.mainWindow().size(), QSize(1440, 900));
    }

    void aFailingStoreShowsTheRecoveryScreenAndDisablesItsCommands()
    {
        const QString blocked = data(QStringLiteral("blocked"));
        // A plain file at the path of the data folder keeps the folder from being made, so the
        // store cannot open. Taking away write permission instead would not stop root.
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
        // Asking the mentor needs no store. The counter starts at 0 and goes up with a trigger, so
        // two triggers give 2 and a repeated request can be told from the first.
        ask->trigger();
        ask->trigger();
        QCOMPARE(app.mentorPresenceController().invocationNonce(), 2);
        QVERIFY(windows.action(QStringLiteral("settings"))->isEnabled());
        QCOMPARE(windows.action(QStringLiteral("settings"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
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
        // Moves away first, so that the workshop found below is the work of the command and not
        // where the workspace happened to stand.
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
        app.services()->workspace().openNewDraftDesk();
        QVERIFY(windows.mainWindow().findChild<QWidget *>(QStringLiteral("workspaceRail"))->isVisible());
        // The content follows once the turn that moved the store is over.
        QTRY_VERIFY(windows.mainWindow().findChild<QWidget *>(QStringLiteral("openWordFile")));
        // The wait for the link comes first because findChild() gives null until the content is
        // built, and isVisible() must not be called on that.
        QVERIFY(windows.mainWindow().findChild<QWidget *>(QStringLiteral("openWordFile"))->isVisible());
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
        app.quit();
        QVERIFY(!windows.contentView());
        QVERIFY(!windows.mainWindow().findChild<QWidget *>(QStringLiteral("workspaceRail")));
        QVERIFY(!windows.backupSetupSheet());
        // Rendering the window into a pixmap makes its widgets draw now, with the services gone,
        // so one that still reached for them would show up here. Opening the settings again puts
        // the same demand on that window.
        windows.mainWindow().grab();
        windows.openSettings();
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
        // The project is stored as "Kept" before quitting, so "Typed" in the reopened file can
        // only come from the flush and a save made after it.
        QVERIFY(context.save());
        // The id and the path are copied out while the store is open, because the project belongs
        // to the context and is gone once that closes.
        const QUuid id = project->id();
        int flushes = 0;
        // The callback changes the title in memory and saves nothing. If quit() saved before
        // calling it, the new title would be lost.
        workspace.setPendingEditFlush(WorkspaceStore::PendingEditFlush{this, [&] {
                                                                           ++flushes;
                                                                           project->title.set(QStringLiteral("Typed"));
                                                                       }});
        QCOMPARE(app.quit(), false);
        QCOMPARE(flushes, 1);
        QVERIFY(!app.services());
        // A second quit finds the services gone and must not call the flush again, as its captured
        // project no longer exists.
        QCOMPARE(app.quit(), false);
        QCOMPARE(flushes, 1);

        auto reopened = store::Context::open(path);
        QVERIFY(reopened);
        QCOMPARE(reopened->object<Project>(id)->title(), QStringLiteral("Typed"));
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
        registerTestRoom(windows.screenRegistry(), Phase::composition, log);
        WorkspaceStore &workspace = app.services()->workspace();
        workspace.startProject(QStringLiteral("Kept"), std::nullopt, std::nullopt, Phase::composition);
        windows.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow()));
        // The content view builds the room in its own time, hence the wait. Once dynamic_cast has
        // succeeded, the static_cast on the next line rests on a proven type.
        QTRY_VERIFY(dynamic_cast<TestRoom *>(windows.contentView()->room()));
        auto *room = static_cast<TestRoom *>(windows.contentView()->room());
        room->type(QStringLiteral("Typed"), false);
        QObject::connect(&app, &ScrivetApp::servicesClosing, [&log] { log.events << QStringLiteral("closing"); });
        app.quit();
        // No event loop runs after quit() here, and an object given to deleteLater() would wait
        // for one. Delivering the deferred deletions by hand lets the room's destruction reach the
        // log before it is counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Exact counts catch a step left out as well as one done twice. They also support the
        // order check below: "flushed" is then in the list, and a missing "closing" has position
        // -1 and fails it.
        QCOMPARE(log.count(QStringLiteral("leaving")), 1);
        QCOMPARE(log.count(QStringLiteral("flushed")), 1);
        QCOMPARE(log.count(QStringLiteral("destroyed")), 1);
        // Committed before the last save and the services' closing.
        QVERIFY(log.events.indexOf(QStringLiteral("flushed")) < log.events.indexOf(QStringLiteral("closing")));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
