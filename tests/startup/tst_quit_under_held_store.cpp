#include "FillingDisk.h"
#include "PlainSql.h"
#include "Screenshot.h"
#include "StartupFixture.h"
#include "StuckWorker.h"
#include "app/MainWindow.h"
#include "app/SideFileWrites.h"
#include "app/UnsavedChangesFile.h"
#include "core/WorkPool.h"
#include "model/conversation/CompositionTurn.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "shell/AppWindows.h"
#include "startup/AppServices.h"
#include "startup/WritingBackupService.h"
#include "store/Context.h"
#include "workspace/WorkspaceStore.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <cerrno>

using namespace scrivet;
using namespace scrivet::test;
using namespace std::chrono_literals;

namespace {

const QString storedText = QStringLiteral("The tide came in twice that day.");
const QString owedText = QStringLiteral("Nobody on the pier could say why.");
const QString landedReply = QStringLiteral("Let the second tide come in without a reason.");

// The waits for the store's lock the quit set, and the saves that failed
// under each: a save that fails under a wait longer than none has waited.
struct LockWaits {
    QList<std::chrono::milliseconds> set;
    int waitedAndFailed = 0;
    int failedAtOnce = 0;
};

// A piece with one stored paragraph, its text in the store's order.
Project &pieceWithStoredText(ScrivetApp &app)
{
    WorkspaceStore &workspace = app.services()->workspace();
    store::Context &context = workspace.modelContext();
    Project &project = workspace.startProject(QStringLiteral("Tide"), std::nullopt, std::nullopt, Phase::composition);
    auto *paragraph = context.insert(std::make_unique<Paragraph>(storedText, 0, app.clock()));
    paragraph->promptID.set(workspace.activePrompt() ? std::optional(workspace.activePrompt()->id()) : std::nullopt);
    paragraph->project.set(&project);
    context.save();
    return project;
}

// Commits `text` into the piece as the editor's typing does: a new
// paragraph at `order`, and the piece's time of change.
void typeInto(ScrivetApp &app, Project &project, const QString &text, qint64 order = 1)
{
    WorkspaceStore &workspace = app.services()->workspace();
    auto *paragraph = workspace.modelContext().insert(std::make_unique<Paragraph>(text, order, app.clock()));
    paragraph->promptID.set(workspace.activePrompt() ? std::optional(workspace.activePrompt()->id()) : std::nullopt);
    paragraph->project.set(&project);
    project.updatedAt.set(app.clock().now().addSecs(1));
}

// The real disk, counting the writes of the recovery file.
class CountedRecoveryWrites final : public SideFileWrites {
public:
    mutable std::atomic<int> recoveryWrites = 0;

    void writeAtomically(const QByteArray &bytes, const QString &destination) const override
    {
        if (destination.endsWith(QStringLiteral("unsaved-text.json")))
            ++recoveryWrites;
        m_disk->writeAtomically(bytes, destination);
    }
    void reserve(const QString &path, qint64 size) const override { m_disk->reserve(path, size); }
    void writeAt(const QString &path, qint64 offset, const QByteArray &bytes) const override
    {
        m_disk->writeAt(path, offset, bytes);
    }

private:
    std::shared_ptr<const SideFileWrites> m_disk = SideFileWrites::disk(FileManager(QString()));
};

// The real disk, until the store's folder is made read-only: from then on
// every write of a side file is refused, as a folder that takes no file and
// lets no file grow refuses it.
class FolderMadeReadOnly final : public SideFileWrites {
public:
    std::shared_ptr<std::atomic<bool>> readOnly = std::make_shared<std::atomic<bool>>(false);

    void writeAtomically(const QByteArray &bytes, const QString &destination) const override
    {
        refuseWhenReadOnly(FileManager::temporaryPathFor(destination));
        m_disk->writeAtomically(bytes, destination);
    }
    void reserve(const QString &path, qint64 size) const override
    {
        refuseWhenReadOnly(path);
        m_disk->reserve(path, size);
    }
    void writeAt(const QString &path, qint64 offset, const QByteArray &bytes) const override
    {
        refuseWhenReadOnly(path);
        m_disk->writeAt(path, offset, bytes);
    }

private:
    void refuseWhenReadOnly(const QString &path) const
    {
        if (*readOnly)
            throw FileError::fromErrno(FileError::Kind::write, path, EACCES);
    }

    std::shared_ptr<const SideFileWrites> m_disk = SideFileWrites::disk(FileManager(QString()));
};

// What the disk beside the store does with the copies of the unsaved
// changes before the writer quits.
enum class CopiesBeforeTheQuit {
    keptWhole,
    noRoomForAny,
    folderMadeReadOnly,
    olderChangesOnly,
    olderChangesThenRoomAtTheQuit,
    roomTooSmallForEveryChange,
    keptWholeThenNoRoomForTheQuits,
};

} // namespace

class TestQuitUnderHeldStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString data(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void init() { QVERIFY(m_dir.isValid()); }

    // While another program holds the store, the quit's saves (the editor's
    // flush of the text it owes, the last save, a save while the screens let
    // go) wait for the lock once between them: the first that fails on it
    // spends the wait, the others fail at once. The text is kept beside the
    // store before the writing backup's last sync runs.
    void theQuitsSavesWaitOnceForAHeldStore()
    {
        ScrivetApp::Setup setup = startupSetup(data(QStringLiteral("held")), false);
        setup.lastSaveWaitAtQuit = 5s;
        auto waits = std::make_shared<LockWaits>();
        // The store itself waits a moment only: the lock is held on this
        // thread.
        setup.setStoreLockWait = [waits](store::Context &store, std::chrono::milliseconds wait) {
            waits->set.append(wait);
            store.setBusyTimeout(std::min(wait, 10ms));
        };
        ScrivetApp app(std::move(setup));
        WorkspaceStore &workspace = app.services()->workspace();
        store::Context &context = workspace.modelContext();
        connect(&context, &store::Context::saveFailed, this, [waits] {
            if (!waits->set.isEmpty() && waits->set.last() > 0ms)
                ++waits->waitedAndFailed;
            else if (!waits->set.isEmpty())
                ++waits->failedAtOnce;
        });
        Project &piece = pieceWithStoredText(app);
        const QUuid pieceID = piece.id();
        const QString path = context.path();
        const UnsavedChangesFile file(path);

        // The editor's flush commits and saves what it owes; standing under a
        // refusal, it asks to be flushed again, which the backup's last sync
        // does.
        std::optional<bool> keptBeforeBackupSync;
        workspace.setPendingEditFlush(
            WorkspaceStore::PendingEditFlush{&app, [&] {
                                                 typeInto(app, piece, owedText);
                                                 context.save();
                                                 workspace.setPendingEditFlush(WorkspaceStore::PendingEditFlush{
                                                     &app, [&] { keptBeforeBackupSync = file.exists(); }});
                                             }});
        // A screen that lets go saves once more.
        std::optional<bool> closingSaved;
        connect(&app, &ScrivetApp::servicesClosing, this, [&] {
            piece.updatedAt.set(app.clock().now().addSecs(2));
            closingSaved = context.save();
        });

        PlainSql other(path);
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QVERIFY(app.quit());
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));

        // The editor's save waited and failed; the last save and the
        // closing one failed at once.
        QCOMPARE(waits->set, (QList<std::chrono::milliseconds>{5000ms, 0ms}));
        QCOMPARE(waits->waitedAndFailed, 1);
        QCOMPARE(waits->failedAtOnce, 2);
        QVERIFY(keptBeforeBackupSync && *keptBeforeBackupSync);
        QVERIFY(closingSaved && !*closingSaved);
        const QList<UnsavedChangesFile::Entry> kept = file.read();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().projectID, pieceID);
        QCOMPARE(kept.first().text, storedText + QStringLiteral("\n\n") + owedText);
        QCOMPARE(PlainSql(path).texts(QStringLiteral("SELECT content FROM Paragraph")), QStringList{storedText});
    }

    // Under a hold that began before it, the quit keeps what is unsaved in
    // one write of the file: the editor's flush, whose save fails, has it
    // written, the last save's copy does not wait its turn, and the quit
    // writes nothing more when nothing changed since. Text committed after
    // the flush's save is written once more, over that write or in its
    // place.
    void theQuitWritesTheFileOnce_data()
    {
        QTest::addColumn<bool>("typedAfterTheFlush");
        QTest::addColumn<int>("mostWrites");
        QTest::newRow("nothing changed after the flush") << false << 1;
        QTest::newRow("text committed after the flush") << true << 2;
    }

    void theQuitWritesTheFileOnce()
    {
        QFETCH(bool, typedAfterTheFlush);
        QFETCH(int, mostWrites);
        ScrivetApp::Setup setup =
            startupSetup(data(QStringLiteral("once-") + QString::fromLatin1(QTest::currentDataTag())), false);
        auto disk = std::make_shared<CountedRecoveryWrites>();
        setup.sideFileWrites = disk;
        ScrivetApp app(std::move(setup));
        WorkspaceStore &workspace = app.services()->workspace();
        store::Context &context = workspace.modelContext();
        Project &piece = pieceWithStoredText(app);
        const UnsavedChangesFile file(context.path());
        PlainSql other(context.path());
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        piece.title.set(QStringLiteral("Ebb"));
        QVERIFY(!context.save());
        QTRY_VERIFY(file.exists());
        writePool()->waitForDone();
        QCoreApplication::processEvents();

        const QString last = QStringLiteral("The pier was empty by noon.");
        workspace.setPendingEditFlush(WorkspaceStore::PendingEditFlush{&app, [&] {
                                                                           typeInto(app, piece, owedText);
                                                                           context.save();
                                                                           if (typedAfterTheFlush)
                                                                               typeInto(app, piece, last);
                                                                       }});
        const int before = disk->recoveryWrites;
        QVERIFY(app.quit());
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));

        const int writes = disk->recoveryWrites - before;
        QVERIFY2(writes >= 1 && writes <= mostWrites, qPrintable(QString::number(writes)));
        const QList<UnsavedChangesFile::Entry> kept = file.read();
        QCOMPARE(kept.size(), 1);
        QVERIFY2(kept.first().text.endsWith(typedAfterTheFlush ? last : owedText), qPrintable(kept.first().text));
    }

    // A reply that lands as the quit begins is written aside and fails under
    // the store's short wait of the moment. That failure is not the quit's:
    // its saves still have their whole wait for the lock, and the reply is
    // stored once the other program lets go within it.
    void aWriteAsideThatFailsAsTheQuitBeginsKeepsTheQuitsWait_data()
    {
        QTest::addColumn<bool>("takenInBefore");
        QTest::newRow("failed on its worker, not yet taken in") << false;
        QTest::newRow("failed and taken in before the quit") << true;
    }

    void aWriteAsideThatFailsAsTheQuitBeginsKeepsTheQuitsWait()
    {
        QFETCH(bool, takenInBefore);
        ScrivetApp::Setup setup =
            startupSetup(data(QStringLiteral("aside-") + QString::fromLatin1(QTest::currentDataTag())), false);
        setup.lastSaveWaitAtQuit = 5s;
        // The other program's hold outlasts a save that does not wait for the
        // lock and ends within one that does.
        auto other = std::make_shared<std::unique_ptr<PlainSql>>();
        auto waits = std::make_shared<LockWaits>();
        setup.setStoreLockWait = [waits, other](store::Context &store, std::chrono::milliseconds wait) {
            waits->set.append(wait);
            if (wait > 0ms && *other) {
                QVERIFY((*other)->exec(QStringLiteral("ROLLBACK")));
                other->reset();
            } else if (wait == 0ms && !*other) {
                *other = std::make_unique<PlainSql>(store.path());
                QVERIFY((*other)->exec(QStringLiteral("BEGIN IMMEDIATE")));
            }
            store.setBusyTimeout(std::min(wait, 10ms));
        };
        ScrivetApp app(std::move(setup));
        store::Context &context = app.services()->workspace().modelContext();
        Project &piece = pieceWithStoredText(app);
        const QString path = context.path();
        *other = std::make_unique<PlainSql>(path);
        QVERIFY((*other)->exec(QStringLiteral("BEGIN IMMEDIATE")));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Store\\] Save failed")));
        auto *reply = context.insert(std::make_unique<CompositionTurn>(QStringLiteral("mentor"), landedReply, 1,
                                                                       std::nullopt, std::nullopt, false, app.clock()));
        reply->project.set(&piece);
        context.saveAside();
        // The write has run on its worker; its outcome is taken in from the
        // event loop, or by whatever waits for it first.
        writePool()->waitForDone();
        QVERIFY(context.isWriting());
        if (takenInBefore)
            QTRY_VERIFY(!context.isWriting());
        QVERIFY(!app.quit());

        // The quit's saves were never told to stop waiting.
        QVERIFY(!waits->set.isEmpty());
        QCOMPARE(waits->set.first(), 5000ms);
        QVERIFY(!waits->set.contains(0ms));
        QVERIFY(!*other);
        QCOMPARE(PlainSql(path).texts(QStringLiteral("SELECT text FROM CompositionTurn")), QStringList{landedReply});
    }

    // The watchdog that ends a stuck quit waits longer than the quit's own
    // bounded waits add up to, whatever they are set to.
    void theLongestQuitOutlastsItsWaits_data()
    {
        QTest::addColumn<int>("pieceWorkMs");
        QTest::addColumn<int>("lockMs");
        QTest::addColumn<int>("poolsMs");
        QTest::newRow("as shipped") << 5000 << 5000 << 2000;
        QTest::newRow("a long wait for the pieces' work") << 60000 << 5000 << 2000;
        QTest::newRow("a long wait for the lock") << 5000 << 60000 << 2000;
        QTest::newRow("a long wait for the background pools") << 5000 << 5000 << 60000;
    }

    void theLongestQuitOutlastsItsWaits()
    {
        QFETCH(int, pieceWorkMs);
        QFETCH(int, lockMs);
        QFETCH(int, poolsMs);
        ScrivetApp::Setup setup = startupSetup(data(QStringLiteral("bounds")), false);
        setup.pieceWorkWaitAtQuit = std::chrono::milliseconds(pieceWorkMs);
        setup.lastSaveWaitAtQuit = std::chrono::milliseconds(lockMs);
        setup.backgroundPoolsWaitAtQuit = std::chrono::milliseconds(poolsMs);
        ScrivetApp app(std::move(setup));
        QVERIFY(app.longestQuit() > std::chrono::milliseconds(pieceWorkMs) + std::chrono::milliseconds(lockMs) +
                    WritingBackupService::defaultQuitTimeLimit + std::chrono::milliseconds(poolsMs));
    }

    // A worker that does not end holds the quit only for the quit's wait for
    // the background pools, and is left running.
    void aStuckWorkerHoldsTheQuitOnlyForItsWait()
    {
        ScrivetApp::Setup setup = startupSetup(data(QStringLiteral("stuck")), false);
        setup.backgroundPoolsWaitAtQuit = 20ms;
        ScrivetApp app(std::move(setup));
        StuckWorker worker;
        app.quit();
        QCOMPARE(worker.pool()->activeThreadCount(), 1);
        worker.release();
        QVERIFY(endBackgroundPools(60s));
    }

    // The quit sheet tells the writer what a quit now does with what could
    // not be saved: the draft's text and every other change come back at
    // the next launch; a paragraph of no piece has nowhere to come back.
    void theQuitSheetSaysWhatIsKept_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("said");
        QTest::newRow("typed text") << 0 << QStringLiteral("comes back when you next open Scrivet");
        QTest::newRow("a new title") << 1 << QStringLiteral("comes back when you next open Scrivet");
        QTest::newRow("a paragraph of no piece") << 2 << QStringLiteral("they are lost");
    }

    void theQuitSheetSaysWhatIsKept()
    {
        QFETCH(int, change);
        QFETCH(QString, said);
        ScrivetApp app(
            startupSetup(data(QStringLiteral("sheet-") + QString::fromLatin1(QTest::currentDataTag())), false));
        AppWindows windows(app);
        windows.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow()));
        Project &piece = pieceWithStoredText(app);
        PlainSql other(app.services()->sharedModelContext().path());
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Workspace\\] A save failed")));
        if (change == 0)
            typeInto(app, piece, owedText);
        else if (change == 1)
            piece.title.set(QStringLiteral("Ebb"));
        else
            app.services()->workspace().modelContext().insert(std::make_unique<Paragraph>(owedText, 0, app.clock()));
        QVERIFY(app.services()->workspace().modelContext().hasChanges());

        QString message;
        QTimer::singleShot(0, this, [&] {
            QDialog *sheet = windows.quitSheet();
            if (!sheet)
                return;
            if (auto *label = sheet->findChild<QLabel *>(QStringLiteral("message")))
                message = label->text();
            screenshot(sheet,
                       QStringLiteral("app-quit-sheet-") +
                           (change < 2 ? QStringLiteral("kept") : QStringLiteral("lost")));
            sheet->findChild<QAbstractButton *>(QStringLiteral("stayInScrivet"))->click();
        });
        windows.quitApplication();
        QVERIFY2(message.contains(said), qPrintable(message));
        QVERIFY(!app.hasQuit());
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
    }

    // The quit sheet says the text is kept only where the file beside the
    // store holds a whole copy of every change as it stands when the writer
    // quits: one written before, or by the write the quit's failed save
    // makes, which the sheet waits for. A copy of older changes, or one the
    // room took without some of the changes, keeps less. What the sheet
    // said is kept comes back after "Quit Anyway", also when the quit's own
    // copy of the same changes finds no room.
    void theQuitSheetSaysKeptOnlyOfAWholeCopy_data()
    {
        QTest::addColumn<CopiesBeforeTheQuit>("copies");
        QTest::addColumn<bool>("kept");
        QTest::newRow("kept whole") << CopiesBeforeTheQuit::keptWhole << true;
        QTest::newRow("no room for any copy") << CopiesBeforeTheQuit::noRoomForAny << false;
        QTest::newRow("the folder made read-only") << CopiesBeforeTheQuit::folderMadeReadOnly << false;
        QTest::newRow("a copy of older changes only") << CopiesBeforeTheQuit::olderChangesOnly << false;
        QTest::newRow("older changes, then room at the quit")
            << CopiesBeforeTheQuit::olderChangesThenRoomAtTheQuit << true;
        QTest::newRow("a room too small for every change") << CopiesBeforeTheQuit::roomTooSmallForEveryChange << false;
        QTest::newRow("kept whole, then no room for the quit's copy")
            << CopiesBeforeTheQuit::keptWholeThenNoRoomForTheQuits << true;
    }

    void theQuitSheetSaysKeptOnlyOfAWholeCopy()
    {
        QFETCH(CopiesBeforeTheQuit, copies);
        QFETCH(bool, kept);
        using enum CopiesBeforeTheQuit;
        const QString folder = data(QStringLiteral("whole-") + QString::fromLatin1(QTest::currentDataTag()));
        const QString newest = QStringLiteral("The pier was empty by noon.");
        ScrivetApp::Setup setup = startupSetup(folder, false);
        auto disk = std::make_shared<FillingDisk>();
        auto readOnlyFolder = std::make_shared<FolderMadeReadOnly>();
        if (copies == folderMadeReadOnly)
            setup.sideFileWrites = readOnlyFolder;
        else
            setup.sideFileWrites = disk;
        *disk->full = copies == noRoomForAny;
        // A copy written before the disk is full, and no room kept beside
        // the store: a copy the full disk refuses then is not written at all.
        const bool copyBeforeTheDiskFills = copies == olderChangesOnly || copies == olderChangesThenRoomAtTheQuit ||
            copies == keptWholeThenNoRoomForTheQuits;
        if (copyBeforeTheDiskFills)
            *disk->free = 0;
        QStringList typed;
        QString storePath;
        QString message;
        {
            ScrivetApp app(std::move(setup));
            AppWindows windows(app);
            windows.showMainWindow();
            QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow()));
            Project &piece = pieceWithStoredText(app);
            store::Context &context = app.services()->workspace().modelContext();
            storePath = context.path();
            const UnsavedChangesFile file(storePath);
            PlainSql other(storePath);
            QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
            if (copyBeforeTheDiskFills) {
                typeInto(app, piece, owedText);
                typed.append(owedText);
                QVERIFY(!context.save());
                writePool()->waitForDone();
                QVERIFY(file.exists());
                *disk->full = true;
            }
            if (copies == roomTooSmallForEveryChange) {
                *disk->full = true;
                app.services()->workspace().mintDraftVersion(piece, QStringLiteral("A long version. ").repeated(80'000),
                                                             std::nullopt, std::nullopt, nullptr);
            }
            if (copies == folderMadeReadOnly)
                *readOnlyFolder->readOnly = true;
            if (copies != keptWholeThenNoRoomForTheQuits) {
                typeInto(app, piece, newest, 2);
                typed.append(newest);
            }
            if (copies == olderChangesOnly || copies == olderChangesThenRoomAtTheQuit) {
                QVERIFY(!context.save());
                writePool()->waitForDone();
                QVERIFY(!file.read().first().text.contains(newest));
            }
            if (copies == olderChangesThenRoomAtTheQuit)
                *disk->full = false;

            QTimer::singleShot(0, this, [&] {
                QDialog *sheet = windows.quitSheet();
                if (!sheet)
                    return;
                if (auto *label = sheet->findChild<QLabel *>(QStringLiteral("message")))
                    message = label->text();
                sheet->findChild<QAbstractButton *>(QStringLiteral("quitAnyway"))->click();
            });
            windows.quitApplication();
            QVERIFY(app.hasQuit());
        }
        QVERIFY2(message.contains(kept ? QStringLiteral("your text is kept and comes back when you next open Scrivet")
                                       : QStringLiteral("If you quit now, they are lost")),
                 qPrintable(message));
        if (!kept)
            return;
        ScrivetApp next(startupSetup(folder, false));
        const std::optional<QString> notice = next.unsavedChangesNotice();
        QVERIFY(notice);
        QVERIFY2(!notice->contains(QStringLiteral("lost")), qPrintable(*notice));
        const QStringList stored = PlainSql(storePath).texts(QStringLiteral("SELECT content FROM Paragraph"));
        for (const QString &text : std::as_const(typed))
            QVERIFY2(stored.contains(text), qPrintable(stored.join(u'|')));
    }
};

QTEST_MAIN(TestQuitUnderHeldStore)
#include "tst_quit_under_held_store.moc"
