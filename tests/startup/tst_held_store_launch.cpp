#include "LogLines.h"
#include "PlainSql.h"
#include "Screenshot.h"
#include "StartupFixture.h"
#include "UnstartedWordListRead.h"
#include "app/AppFolders.h"
#include "app/MainWindow.h"
#include "app/UnsavedChangesFile.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "shell/AppWindows.h"
#include "shell/ContentView.h"
#include "shell/SettingsView.h"
#include "startup/AppServices.h"
#include "startup/SingleInstance.h"
#include "startup/StoreRecoveryViewModel.h"
#include "startup/TerminationSignals.h"
#include "store/Context.h"
#include "workspace/WorkspaceStore.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>

using namespace scrivet;
using namespace scrivet::test;
using namespace std::chrono_literals;

namespace {

const QString heldLaunchStoredText = QStringLiteral("The ferry left without its bell.");
const QString heldLaunchOwedText = QStringLiteral("Nobody rang it after that.");

// A launch's store, made and closed by an earlier launch.
QString storeOfAnEarlierLaunch(const QString &folder)
{
    ScrivetApp first(startupSetup(folder, false));
    return first.services() ? first.services()->sharedModelContext().path() : QString();
}

// An earlier launch whose quit could not save the text typed last, as
// another program held the store: the text is kept beside it. The hold is
// left in place for the next launch.
QString storeKeepingTextOfAHeldQuit(const QString &folder, std::unique_ptr<PlainSql> &hold)
{
    ScrivetApp first(startupSetup(folder, false));
    WorkspaceStore &workspace = first.services()->workspace();
    store::Context &context = workspace.modelContext();
    Project &piece = workspace.startProject(QStringLiteral("Ferry"), std::nullopt, std::nullopt, Phase::composition);
    auto *stored = context.insert(std::make_unique<Paragraph>(heldLaunchStoredText, 0, first.clock()));
    stored->project.set(&piece);
    if (!context.save())
        return {};
    auto *owed = context.insert(std::make_unique<Paragraph>(heldLaunchOwedText, 1, first.clock()));
    owed->project.set(&piece);
    piece.updatedAt.set(first.clock().now().addSecs(1));
    const QString path = context.path();
    hold = std::make_unique<PlainSql>(path);
    if (!hold->exec(QStringLiteral("BEGIN IMMEDIATE")) || !first.quit() || !UnsavedChangesFile(path).exists())
        return {};
    return path;
}

// Every file under `folder` with a digest of its bytes.
QStringList filesWithDigests(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("unreadable: ") + path};
        files.append(path + u' ' +
                     QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex()));
    }
    files.sort();
    return files;
}

// A launch's setup whose tries wait for no lock and follow each other at
// once, and count themselves.
ScrivetApp::Setup waitingSetup(const QString &folder, int tries, QList<int> &triesMade)
{
    ScrivetApp::Setup setup = startupSetup(folder, false);
    setup.openLockWait.firstTry = 0ms;
    setup.openLockWait.betweenTries = 1ms;
    setup.openLockWait.tries = tries;
    setup.openLockWait.beforeTry = [&triesMade](int attempt) { triesMade.append(attempt); };
    return setup;
}

// Whether a window has been painted.
class WaitingWindowPaints final : public QObject {
public:
    explicit WaitingWindowPaints(QWidget &window) { window.installEventFilter(this); }
    bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        m_painted = m_painted || event->type() == QEvent::Paint;
        return false;
    }

private:
    bool m_painted = false;
};

QString centralName(const AppWindows &windows)
{
    QWidget *central = windows.mainWindow().centralWidget();
    return central ? central->objectName() : QString();
}

} // namespace

class TestHeldStoreLaunch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A launch while another program holds the store's lock tries again for
    // a while: when the program lets go meanwhile, the store opens as ever;
    // when it never does, the recovery screen says another program is using
    // the writing rather than that something is wrong with it, and nothing
    // is copied aside as damaged. Each try waits for the lock no longer
    // than the test's seam lets it.
    void aLaunchWhileAnotherProgramHoldsTheStore_data()
    {
        QTest::addColumn<QString>("hold");
        QTest::addColumn<int>("letGoBeforeTry");
        QTest::addColumn<int>("triesMade");
        const QString writes = QStringLiteral("BEGIN EXCLUSIVE");
        // Neither its writes nor its reads let another connection in.
        const QString everything = QStringLiteral("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                                                  "CREATE TABLE held(x); COMMIT");
        QTest::newRow("held for writing, let go at the second try") << writes << 2 << 2;
        QTest::newRow("held for writing, let go at the last try") << writes << 3 << 3;
        QTest::newRow("held for writing throughout") << writes << 0 << 3;
        QTest::newRow("held whole, let go at the second try") << everything << 2 << 2;
        QTest::newRow("held whole throughout") << everything << 0 << 3;
    }

    void aLaunchWhileAnotherProgramHoldsTheStore()
    {
        QFETCH(QString, hold);
        QFETCH(int, letGoBeforeTry);
        QFETCH(int, triesMade);
        QTemporaryDir folder;
        const QString storePath = storeOfAnEarlierLaunch(folder.path());
        QVERIFY(!storePath.isEmpty());
        auto other = std::make_unique<PlainSql>(storePath);
        QVERIFY(other->exec(hold));

        ScrivetApp::Setup setup = startupSetup(folder.path(), false);
        QList<int> tries;
        setup.openLockWait.firstTry = std::chrono::milliseconds(0);
        setup.openLockWait.betweenTries = std::chrono::milliseconds(0);
        setup.openLockWait.tries = 3;
        setup.openLockWait.beforeTry = [&](int attempt) {
            tries.append(attempt);
            if (attempt == letGoBeforeTry)
                other.reset();
        };
        ScrivetApp launch(std::move(setup));
        QVERIFY(launch.isWaitingForStore());
        QVERIFY(QSignalSpy(&launch, &ScrivetApp::storeWaitEnded).wait());
        QVERIFY(!launch.isWaitingForStore());
        QCOMPARE(tries.size() + 1, triesMade);
        const QDir damagedCopies(
            folder.filePath(QLatin1StringView(appFolderName) + QStringLiteral("/backups/damaged")));
        QVERIFY2(damagedCopies.isEmpty(), qPrintable(damagedCopies.entryList().join(u' ')));
        if (letGoBeforeTry) {
            QVERIFY2(launch.services(),
                     launch.storeFailure() ? qPrintable(launch.storeFailure()->errorDescription()) : "");
            return;
        }
        QVERIFY(launch.storeFailure());
        QVERIFY(launch.storeFailure()->isLocked());
        const StoreRecoveryViewModel recovery(*launch.storeFailure());
        QVERIFY2(recovery.explanation().contains(QStringLiteral("Another program is using them")),
                 qPrintable(recovery.explanation()));
    }

    // A launch on a held store logs what its first try found and, when the
    // store never opens, its last try's failure: the tries between, however
    // many, log nothing.
    void aHeldLaunchLogsItsFirstTryAndItsLastFailure_data()
    {
        QTest::addColumn<QString>("hold");
        QTest::addColumn<int>("tries");
        QTest::addColumn<int>("letGoBeforeTry");
        const QString writes = QStringLiteral("BEGIN EXCLUSIVE");
        const QString everything = QStringLiteral("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                                                  "CREATE TABLE held(x); COMMIT");
        QTest::newRow("held for writing throughout") << writes << 6 << 0;
        QTest::newRow("held whole throughout") << everything << 6 << 0;
        QTest::newRow("held whole, let go at the fourth try") << everything << 6 << 4;
    }

    void aHeldLaunchLogsItsFirstTryAndItsLastFailure()
    {
        QFETCH(QString, hold);
        QFETCH(int, tries);
        QFETCH(int, letGoBeforeTry);
        QTemporaryDir folder;
        const QString storePath = storeOfAnEarlierLaunch(folder.path());
        QVERIFY(!storePath.isEmpty());
        auto other = std::make_unique<PlainSql>(storePath);
        QVERIFY(other->exec(hold));

        const LogLines log(
            {QStringLiteral("[ScrivetApp]"), QStringLiteral("[ScrivetStore]"), QStringLiteral("[Store]")});
        // Where each try's lines begin.
        QList<qsizetype> tryStarts{0};
        QList<int> triesMade;
        ScrivetApp::Setup setup = waitingSetup(folder.path(), tries, triesMade);
        setup.openLockWait.beforeTry = [&](int attempt) {
            tryStarts.append(log.lines().size());
            if (attempt == letGoBeforeTry)
                other.reset();
        };
        ScrivetApp launch(std::move(setup));
        QVERIFY(QSignalSpy(&launch, &ScrivetApp::storeWaitEnded).wait());
        const QStringList lines = log.lines();
        tryStarts.append(lines.size());
        const auto linesOfTry = [&](qsizetype attempt) {
            return lines.mid(tryStarts.at(attempt - 1), tryStarts.at(attempt) - tryStarts.at(attempt - 1));
        };
        const qsizetype triesRun = tryStarts.size() - 1;
        QCOMPARE(triesRun, letGoBeforeTry ? letGoBeforeTry : tries);
        QVERIFY(!linesOfTry(1).isEmpty());
        for (qsizetype attempt = 2; attempt < triesRun; ++attempt)
            QVERIFY2(linesOfTry(attempt).isEmpty(), qPrintable(linesOfTry(attempt).join(u'\n')));
        const QStringList last = linesOfTry(triesRun);
        if (letGoBeforeTry) {
            QVERIFY(launch.services());
            QVERIFY2(last.isEmpty(), qPrintable(last.join(u'\n')));
            return;
        }
        QVERIFY(launch.storeFailure());
        QCOMPARE(last.size(), 1);
        QVERIFY2(last.first().contains(storePath), qPrintable(last.first()));
        QVERIFY2(last.first().contains(launch.storeFailure()->errorDescription()), qPrintable(last.first()));
    }

    // The window of a launch on a held store shows at once, saying so, while
    // the store is tried again from the event loop (a timer of the test's
    // fires meanwhile, and the commands that need the store are off). When
    // the other program lets go, the launch goes on as ever in that window:
    // the services, the text the last quit could not save brought back with
    // its notice, the workshop, and Settings with the writing backup.
    void aHeldLaunchShowsItsWindowAndOpensWhenLetGo()
    {
        QTemporaryDir folder;
        std::unique_ptr<PlainSql> hold;
        const QString storePath = storeKeepingTextOfAHeldQuit(folder.path(), hold);
        QVERIFY(!storePath.isEmpty());

        QList<int> triesMade;
        ScrivetApp launch(waitingSetup(folder.path(), 1000000, triesMade));
        QVERIFY(launch.isWaitingForStore());
        QVERIFY(!launch.services());
        QVERIFY(!launch.storeFailure());
        AppWindows windows(launch);
        windows.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow()));
        QCOMPARE(centralName(windows), QStringLiteral("storeWait"));
        QVERIFY(!windows.action(QStringLiteral("startNewWritingRoom"))->isEnabled());
        QVERIFY(windows.action(QStringLiteral("quit"))->isEnabled());
        QTimer meanwhile;
        meanwhile.start(0);
        QVERIFY(QSignalSpy(&meanwhile, &QTimer::timeout).wait());
        QTRY_VERIFY(triesMade.size() >= 2);
        QCOMPARE(launch.launchCount(), 0);
        QVERIFY(launch.isWaitingForStore());
        test::screenshot(&windows.mainWindow(), QStringLiteral("startup-held-store-waiting"));
        windows.openSettings();
        QVERIFY(!windows.settingsWindow().findChild<QWidget *>(QStringLiteral("writingBackupSection")));

        QSignalSpy ended(&launch, &ScrivetApp::storeWaitEnded);
        QVERIFY(hold->exec(QStringLiteral("ROLLBACK")));
        hold.reset();
        QVERIFY(ended.wait());
        QVERIFY(launch.services());
        // The keyboard is on nothing the waiting screen left behind.
        QWidget *focus = windows.mainWindow().focusWidget();
        QVERIFY(!focus || focus->isVisible());
        QVERIFY(windows.contentView());
        QCOMPARE(windows.mainWindow().centralWidget(), windows.contentView());
        QVERIFY(windows.action(QStringLiteral("startNewWritingRoom"))->isEnabled());
        QVERIFY(windows.settingsWindow().isVisible());
        QVERIFY(windows.settingsWindow().findChild<QWidget *>(QStringLiteral("writingBackupSection")));
        QTRY_COMPARE(launch.launchCount(), 1);
        QVERIFY(launch.unsavedChangesNotice());
        QTRY_VERIFY(windows.unsavedChangesNotice());
        QCOMPARE(PlainSql(storePath).texts(QStringLiteral("SELECT content FROM Paragraph ORDER BY orderIndex")),
                 (QStringList{heldLaunchStoredText, heldLaunchOwedText}));
        windows.unsavedChangesNotice()->done(QDialog::Accepted);
    }

    // The writer's quit from the waiting window (its "Quit", Ctrl+Q, or a
    // termination signal) ends at once: no further try is made, nothing in
    // the store's folder changes, also once the other program lets go.
    void aQuitWhileWaitingLeavesTheStoreAlone_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("the waiting window's Quit") << QStringLiteral("button");
        QTest::newRow("the menu's Quit") << QStringLiteral("menu");
        QTest::newRow("a termination signal") << QStringLiteral("signal");
    }

    void aQuitWhileWaitingLeavesTheStoreAlone()
    {
        QFETCH(QString, how);
        QTemporaryDir folder;
        const QString storePath = storeOfAnEarlierLaunch(folder.path());
        QVERIFY(!storePath.isEmpty());
        auto hold = std::make_unique<PlainSql>(storePath);
        QVERIFY(hold->exec(QStringLiteral("BEGIN EXCLUSIVE")));

        QList<int> triesMade;
        ScrivetApp launch(waitingSetup(folder.path(), 1000000, triesMade));
        AppWindows windows(launch);
        TerminationSignals termination;
        connect(&termination, &TerminationSignals::terminationRequested, &windows, &AppWindows::terminate);
        windows.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow()));
        QTRY_VERIFY(!triesMade.isEmpty());
        QVERIFY(launch.isWaitingForStore());

        if (how == u"button") {
            auto *quit = windows.mainWindow().findChild<QAbstractButton *>(QStringLiteral("quit"));
            QVERIFY(quit);
            QTest::mouseClick(quit, Qt::LeftButton);
        } else if (how == u"menu") {
            windows.action(QStringLiteral("quit"))->trigger();
        } else {
            ::raise(SIGTERM);
        }
        QTRY_VERIFY(launch.hasQuit());
        QVERIFY(!launch.isWaitingForStore());
        const qsizetype triesAtQuit = triesMade.size();

        // The other program lets go, and its files beside the store go.
        hold.reset();
        const QString appFolder = folder.filePath(QLatin1StringView(appFolderName));
        const QStringList before = filesWithDigests(appFolder);
        // A timer started now fires after any try that was still due.
        QTimer after;
        after.setSingleShot(true);
        after.start(20);
        QVERIFY(QSignalSpy(&after, &QTimer::timeout).wait());
        QCOMPARE(triesMade.size(), triesAtQuit);
        QVERIFY(!launch.services());
        QCOMPARE(filesWithDigests(appFolder), before);
    }

    // A launch that waited for a held store reads the voice measures' word
    // list once the store has opened, as a launch whose store opened at once
    // does after its window's first paint; none is read while it waits.
    void aHeldLaunchReadsTheWordListOnceTheStoreOpens()
    {
        QTemporaryDir folder;
        const QString storePath = storeOfAnEarlierLaunch(folder.path());
        QVERIFY(!storePath.isEmpty());
        auto hold = std::make_unique<PlainSql>(storePath);
        QVERIFY(hold->exec(QStringLiteral("BEGIN EXCLUSIVE")));
        const UnstartedWordListRead unstarted;

        QList<int> triesMade;
        ScrivetApp launch(waitingSetup(folder.path(), 1000000, triesMade));
        AppWindows windows(launch);
        WaitingWindowPaints paints(windows.mainWindow());
        windows.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow()));
        QTRY_VERIFY(paints.painted());
        // A try after the paint comes once the loop has been idle since.
        const qsizetype triesAtPaint = triesMade.size();
        QTRY_VERIFY(triesMade.size() > triesAtPaint);
        QVERIFY(launch.isWaitingForStore());
        QVERIFY(!unstarted.started());

        QSignalSpy ended(&launch, &ScrivetApp::storeWaitEnded);
        hold.reset();
        QVERIFY(ended.wait());
        QVERIFY(launch.services());
        QTRY_VERIFY(unstarted.started());
    }

    // A second start while the first waits for the store reaches the first
    // copy, whose event loop runs: its waiting window comes forward.
    void aSecondStartBringsTheWaitingWindowForward()
    {
        QTemporaryDir folder;
        const QString storePath = storeOfAnEarlierLaunch(folder.path());
        QVERIFY(!storePath.isEmpty());
        PlainSql hold(storePath);
        QVERIFY(hold.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QTemporaryDir instanceFolder;
        SingleInstance first(instanceFolder.path());
        QVERIFY(first.claim());

        QList<int> triesMade;
        ScrivetApp launch(waitingSetup(folder.path(), 1000000, triesMade));
        AppWindows windows(launch);
        connect(&first, &SingleInstance::activationRequested, &windows, &AppWindows::activate);
        windows.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow()));
        windows.mainWindow().showMinimized();
        QTRY_VERIFY(windows.mainWindow().windowState() & Qt::WindowMinimized);

        SingleInstance second(instanceFolder.path());
        QVERIFY(!second.claim());
        QTRY_VERIFY(!(windows.mainWindow().windowState() & Qt::WindowMinimized));
        QVERIFY(windows.mainWindow().isVisible());
        QVERIFY(launch.isWaitingForStore());
        QCOMPARE(centralName(windows), QStringLiteral("storeWait"));
    }
};

QTEST_MAIN(TestHeldStoreLaunch)
#include "tst_held_store_launch.moc"
