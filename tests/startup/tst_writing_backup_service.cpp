// The writing backup service on real temporary folders, with manual clocks:
// the debounce, syncs on choosing a folder, on request and at quit, renames,
// stale version files, failing pieces and unusable folders.

#include "../app/PieceFixture.h"
#include "../app/TestFolders.h"
#include "app/WritingBackupFormat.h"
#include "model/project/Paragraph.h"
#include "startup/WritingBackupService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <sys/stat.h>

using namespace scrivet;
using namespace std::chrono_literals;

namespace {

// Runs the backup service against real files in a temporary folder, with both clocks standing
// still until a case moves them. A harness builds the service over a piece fixture and
// preferences; a case then chooses the folder, changes pieces or drafts, starts another sync and
// reads the files at paths the harness works out from title and id. Choosing the folder comes
// first because saves and requests start nothing without that decision. A finished sync is not yet
// a good one: failures are read from the service's last error afterwards.
struct ServiceHarness {
    test::PieceFixture pieces;
    QTemporaryDir root;
    MemoryPreferences preferences;
    ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(9, 0), QTimeZone::utc())};
    ManualContinuousClock continuous;
    // Declared last so that it is destroyed first, while the pieces, preferences, clocks and
    // temporary folder it was built over still exist. It is a pointer because the constructor
    // makes the folders before creating it.
    std::unique_ptr<WritingBackupService> service;

    explicit ServiceHarness(std::chrono::milliseconds quitTimeLimit = WritingBackupService::defaultQuitTimeLimit)
    {
        // Both folders must exist before a case chooses one, since a missing folder is refused.
        // The nested path also makes its "home" parent.
        QDir().mkpath(documents());
        QDir().mkpath(backup());
        service = std::make_unique<WritingBackupService>(
            pieces.context(), std::make_unique<BackupFolder>(preferences, documents()),
            WritingBackupService::Environment{clock, continuous, WritingBackupService::defaultDebounce, quitTimeLimit});
    }

    QString documents() const { return root.filePath(QStringLiteral("home/Documents")); }
    QString backup() const { return root.filePath(QStringLiteral("Backup")); }
    // Works from the title as it is at the moment of the call. After a rename it gives the new
    // path, so a case that needs the old one has to store it beforehand.
    QString pieceFile(const Project *project) const
    {
        return backup() + u'/' + WritingBackupFormat::fileStem(project->title()) +
            WritingBackupFormat::pieceFileSuffix(project->id());
    }
    QString versions(const Project *project) const
    {
        return backup() + QStringLiteral("/versions/") + WritingBackupFormat::fileStem(project->title()) +
            WritingBackupFormat::versionsFolderSuffix(project->id());
    }

    // Hands the paragraph to the context and keeps a plain pointer to it. Nothing is saved here:
    // the cases about waiting syncs call save() themselves, because the save is what starts the
    // wait.
    Paragraph *write(Project *project, const QString &content)
    {
        auto *paragraph = pieces.context().insert(std::make_unique<Paragraph>(content, 0, clock));
        paragraph->project.set(project);
        return paragraph;
    }
    // The text carries the version number, so a case can tell from a version file's last line
    // which draft it was written from: version 1 ends in "Version 1".
    Draft *addDraft(Project *project, qint64 version)
    {
        auto *draft = pieces.context().insert(
            std::make_unique<Draft>(DraftKind::fullDraft, QStringLiteral("Version %1").arg(version), version, clock));
        draft->project.set(project);
        return draft;
    }
    Project *addPiece(const QString &title)
    {
        return pieces.context().insert(
            std::make_unique<Project>(title, QString(), std::nullopt, std::nullopt, Phase::composition, clock));
    }

    // Runs `start` and waits for the sync it began.
    template <typename Start>
    bool syncedBy(Start start)
    {
        // The spy is connected before the start so that it misses nothing. Its wait() wants a
        // signal that arrives after the wait begins, which suits a sync that reports back through
        // the event loop. The ten seconds are an upper bound, not a delay.
        QSignalSpy finished(service.get(), &WritingBackupService::syncFinished);
        start();
        return finished.wait(10000);
    }
    // True means that the first sync finished, not that it succeeded: it is also true when a piece
    // could not be written. A folder that is refused starts no sync, so such cases call
    // chooseFolder() directly instead of waiting here in vain.
    bool adopt(const QString &folder)
    {
        return syncedBy([&] { service->chooseFolder(folder); });
    }
    // Needs a folder in use. Without one the request starts no sync, and this would return false
    // after the full ten seconds.
    bool sync()
    {
        return syncedBy([&] { service->syncNow(); });
    }
};

// Reads the time of the path itself, not of a link's target, in whole nanoseconds, so that two
// writes within one second can still differ: 5 s and 20 ns give 5,000,000,020. The widening to 64
// bits comes before the multiplication, which would overflow 32 bits.
qint64 modified(const QString &path)
{
    struct stat info { };
    ::lstat(QFile::encodeName(path).constData(), &info);
    return qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

} // namespace

// Qt Test runs each private slot as a case, and a slot ending in _data supplies the rows for the
// slot it is named after. State is built inside the cases, so they do not depend on their order.
class WritingBackupServiceTest : public QObject {
    Q_OBJECT

private slots:
    void choosingAFolderBacksUpAtOnce()
    {
        ServiceHarness h;
        h.write(h.pieces.project, QStringLiteral("First words."));
        QVERIFY(h.pieces.context().save());
        QVERIFY(h.adopt(h.backup()));
        QCOMPARE(h.service->folderState(), BackupFolder::State::ready(h.backup()));
        QCOMPARE(h.preferences.stringValue(BackupFolder::decisionKey), QStringLiteral("chosen"));
        QCOMPARE(h.service->lastError(), std::nullopt);
        // Exact equality works because the manual clock is not moved: the time stamped by the sync
        // and the time read here are the same instant.
        QCOMPARE(h.service->lastBackupAt(), std::optional(h.clock.now()));
        QCOMPARE(test::readAll(h.backup() + QStringLiteral("/README.txt")), WritingBackupFormat::readmeText().toUtf8());
        QVERIFY(test::readAll(h.pieceFile(h.pieces.project)).endsWith("First words.\n"));
    }

    void choosingDocumentsMakesAFolderInside()
    {
        ServiceHarness h;
        h.write(h.pieces.project, QStringLiteral("Words."));
        // The harness gave this same path to the BackupFolder as the documents folder, which is
        // what makes the choice special. The folder then in use is the one made inside, not the
        // one that was passed.
        QVERIFY(h.adopt(h.documents()));
        const QString made = h.documents() + QStringLiteral("/Scrivet Dazu");
        QCOMPARE(h.service->folderState(), BackupFolder::State::ready(made));
        QVERIFY(QFileInfo::exists(made + QStringLiteral("/README.txt")));
    }

    // "Documents" is the desktop's own documents folder, whatever the writer
    // named it, and the home folder's "Documents" when the desktop names none.
    void documentsIsTheDesktopsDocumentsFolder_data()
    {
        QTest::addColumn<QByteArray>("userDirs");
        QTest::addColumn<QString>("expected");
        // The value is quoted, holds a space and starts with $HOME, so the expected path comes out
        // only if the quotes are dropped and the variable is expanded.
        QTest::newRow("named") << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Schreibtisch Texte\"\n")
                               << QDir::homePath() + QStringLiteral("/Schreibtisch Texte");
        // Empty bytes mean that no user-dirs.dirs is written at all, so the lookup meets an empty
        // configuration folder.
        QTest::newRow("none named") << QByteArray() << QDir::homePath() + QStringLiteral("/Documents");
    }

    void documentsIsTheDesktopsDocumentsFolder()
    {
        QFETCH(QByteArray, userDirs);
        QFETCH(QString, expected);
        QTemporaryDir config;
        if (!userDirs.isEmpty())
            QVERIFY(test::writeAll(config.filePath(QStringLiteral("user-dirs.dirs")), userDirs));
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        // The value alone cannot tell an unset variable from one set to nothing, as both read as
        // empty bytes. The flag decides whether to put the value back or to remove the variable.
        const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        const QString documents = BackupFolder::documentsFolder();
        // The environment is restored before the comparison because a failing QCOMPARE returns
        // from the slot at once, and later cases would then run with a configuration folder that
        // is gone.
        if (wasSet)
            qputenv("XDG_CONFIG_HOME", saved);
        else
            qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(documents, expected);
    }

    // The saves fall at 0, 2 and 4 s, and the loop leaves the clock at 6 s. Had the first save's
    // wait of 5 s kept running, a sync would have started by then. Counted from the last save it
    // is due at 9 s: nothing at 8.9 s, one sync at 9.0 s.
    void savesAreDebounced()
    {
        ServiceHarness h;
        QVERIFY(h.adopt(h.backup()));
        // Created after the folder was chosen, so the sync that the choice itself ran is not
        // counted.
        QSignalSpy started(h.service.get(), &WritingBackupService::syncStarted);
        for (int i = 0; i < 3; ++i) {
            h.write(h.pieces.project, QStringLiteral("Save %1").arg(i));
            QVERIFY(h.pieces.context().save());
            h.continuous.advance(2s);
        }
        QCOMPARE(started.count(), 0);
        h.continuous.advance(2900ms);
        QCOMPARE(started.count(), 0);
        QSignalSpy finished(h.service.get(), &WritingBackupService::syncFinished);
        h.continuous.advance(100ms);
        // The start is counted straight after the clock moves, with no event loop in between:
        // advancing the manual clock must fire the wait itself.
        QCOMPARE(started.count(), 1);
        QVERIFY(finished.wait());
        QVERIFY(test::readAll(h.pieceFile(h.pieces.project)).contains("Save 2"));
        QVERIFY(!h.service->hasPendingSync());
    }

    void withoutTheChoiceSavesScheduleNothing_data()
    {
        QTest::addColumn<QVariant>("decision");
        QTest::newRow("absent") << QVariant();
        QTest::newRow("declined") << QVariant(QStringLiteral("declined"));
        // Differs from the accepted text by its capital letter alone, so the decision has to match
        // exactly.
        QTest::newRow("other text") << QVariant(QStringLiteral("Chosen"));
    }
    void withoutTheChoiceSavesScheduleNothing()
    {
        QFETCH(QVariant, decision);
        ServiceHarness h;
        if (decision.isValid())
            h.preferences.setValue(BackupFolder::decisionKey, decision);
        h.write(h.pieces.project, QStringLiteral("Words."));
        QVERIFY(h.pieces.context().save());
        QVERIFY(!h.service->hasPendingSync());
        QSignalSpy started(h.service.get(), &WritingBackupService::syncStarted);
        // An explicit request is held to the same rule as a save. Having no folder is not a
        // failure either, so no error is left behind.
        h.service->syncNow();
        QCOMPARE(started.count(), 0);
        QCOMPARE(h.service->folderState(), BackupFolder::State::notSet());
        QCOMPARE(h.service->lastError(), std::nullopt);
    }

    void renamesAreFollowed()
    {
        ServiceHarness h;
        Project *piece = h.pieces.project;
        piece->title.set(QStringLiteral("Old: name"));
        h.write(piece, QStringLiteral("Words."));
        h.addDraft(piece, 1);
        QVERIFY(h.adopt(h.backup()));
        // Both old paths are taken before the rename, because the helpers would give the new ones
        // afterwards. The colon in the title goes through the same fileStem() as in the service,
        // so the case does not depend on how it is replaced.
        const QString oldFile = h.pieceFile(piece);
        const QString oldVersions = h.versions(piece);
        QVERIFY(QFileInfo::exists(oldVersions + QStringLiteral("/v1.md")));

        piece->title.set(QStringLiteral("New name"));
        QVERIFY(h.sync());
        QVERIFY(!QFileInfo::exists(oldFile));
        QVERIFY(!QFileInfo::exists(oldVersions));
        QVERIFY(test::readAll(h.pieceFile(piece)).startsWith("# New name\n"));
        // The version file's heading carries the piece's title, so a rename has to rewrite the
        // versions as well as move their folder.
        QVERIFY(test::readAll(h.versions(piece) + QStringLiteral("/v1.md")).startsWith("# New name"));
    }

    void renameOntoAnExistingFileKeepsTheOld()
    {
        ServiceHarness h;
        Project *piece = h.pieces.project;
        h.write(piece, QStringLiteral("Words."));
        QVERIFY(h.adopt(h.backup()));
        const QString oldFile = h.pieceFile(piece);
        piece->title.set(QStringLiteral("Taken"));
        // Puts a foreign file exactly where the renamed piece will go. The sync writes the piece
        // over it, and the file under the old title stays beside it instead of being moved or
        // removed.
        QVERIFY(test::writeAll(h.pieceFile(piece), "someone else's"));
        QVERIFY(h.sync());
        QVERIFY(QFileInfo::exists(oldFile));
        QVERIFY(test::readAll(h.pieceFile(piece)).startsWith("# Taken\n"));
    }

    void staleVersionFilesGoAndOthersStay()
    {
        ServiceHarness h;
        Project *piece = h.pieces.project;
        for (int version = 1; version <= 3; ++version)
            h.addDraft(piece, version);
        QVERIFY(h.adopt(h.backup()));
        const QString folder = h.versions(piece);
        QVERIFY(test::writeAll(folder + QStringLiteral("/notes.md"), "mine"));
        QVERIFY(test::writeAll(folder + QStringLiteral("/v99.md"), "stale"));
        QVERIFY(test::writeAll(folder + QStringLiteral("/final.md"), "old final"));
        h.addDraft(piece, 4);
        QVERIFY(h.sync());
        // Of drafts 1 to 4 the newest three keep a file, so v1.md goes; v99.md goes because no
        // draft has that number. The names notes.md and final.md do not have the form of a
        // numbered version and stay. The comparison depends on the order of the entries.
        QCOMPARE(test::entries(folder), (QStringList{"final.md", "notes.md", "v2.md", "v3.md", "v4.md"}));
    }

    void linksAreNeverFollowed()
    {
        ServiceHarness h;
        Project *piece = h.pieces.project;
        h.addDraft(piece, 1);
        QVERIFY(h.adopt(h.backup()));
        // A link under a stale version name is removed, not its target.
        const QString outside = h.root.filePath(QStringLiteral("outside.md"));
        QVERIFY(test::writeAll(outside, "keep me"));
        // The link sits at v7.md and points to the outside file. The piece has one draft, number
        // 1, so the name counts as stale and the cleanup has to deal with it.
        QVERIFY(QFile::link(outside, h.versions(piece) + QStringLiteral("/v7.md")));
        QVERIFY(h.sync());
        QVERIFY(!QFileInfo(h.versions(piece) + QStringLiteral("/v7.md")).isSymLink());
        QCOMPARE(test::readAll(outside), QByteArray("keep me"));

        // A versions folder that is a link is refused; nothing is written
        // or removed through it, and no renamed link is moved into place.
        const QString elsewhere = h.root.filePath(QStringLiteral("elsewhere"));
        QDir().mkpath(elsewhere);
        QVERIFY(test::writeAll(elsewhere + QStringLiteral("/v1.md"), "not ours"));
        // The real folder has to go first, since a link cannot be created over an existing path.
        QDir(h.versions(piece)).removeRecursively();
        QVERIFY(QFile::link(elsewhere, h.versions(piece)));
        // Gives the sync something new to write. If it went through the link, v2.md would appear
        // in the other folder and the foreign v1.md would be replaced or removed.
        h.addDraft(piece, 2);
        QVERIFY(h.sync());
        QVERIFY(h.service->lastError().value_or(QString()).startsWith(QStringLiteral("The last backup failed: ")));
        QCOMPARE(test::entries(elsewhere), QStringList{"v1.md"});
        QCOMPARE(test::readAll(elsewhere + QStringLiteral("/v1.md")), QByteArray("not ours"));
    }

    // A title of long characters gives a name the file system takes, and a
    // piece that fails does not stop the pieces after it.
    void aFailingPieceDoesNotStopTheOthers()
    {
        ServiceHarness h;
        Project *longTitle = h.pieces.project;
        QString title;
        // One round adds a letter and three combining marks: 4 UTF-16 units, or 7 bytes in UTF-8.
        // Eighty rounds look like 80 characters but take 560 bytes, well over the 255 bytes that
        // common file systems allow for a name.
        for (int i = 0; i < 80; ++i)
            title += QStringLiteral("e\u0301\u0302\u0303");
        longTitle->title.set(title);
        h.write(longTitle, QStringLiteral("Accented."));
        Project *blocked = h.addPiece(QStringLiteral("Blocked"));
        h.write(blocked, QStringLiteral("Cannot land."));
        Project *after = h.addPiece(QStringLiteral("After"));
        h.write(after, QStringLiteral("Still written."));
        QVERIFY(h.pieces.context().save());
        // A folder standing at the piece's file path makes that one write fail while the rest of
        // the backup folder stays writable. It has to be made before the choice, which starts the
        // sync at once.
        QDir().mkpath(h.pieceFile(blocked));
        QVERIFY(h.adopt(h.backup()));
        QVERIFY(test::readAll(h.pieceFile(longTitle)).endsWith("Accented.\n"));
        QVERIFY(test::readAll(h.pieceFile(after)).endsWith("Still written.\n"));
        const QString error = h.service->lastError().value_or(QString());
        QVERIFY2(error.startsWith(QStringLiteral("The last backup failed: ")), qPrintable(error));
        QVERIFY(error.contains(QStringLiteral("Blocked")));
        // One failed piece is enough to withhold the time of the last backup, even though the
        // other two were written.
        QCOMPARE(h.service->lastBackupAt(), std::nullopt);
    }

    void unchangedFilesAreLeftAlone()
    {
        ServiceHarness h;
        Project *piece = h.pieces.project;
        h.write(piece, QStringLiteral("Words."));
        h.addDraft(piece, 1);
        QVERIFY(h.adopt(h.backup()));
        const QString file = h.pieceFile(piece);
        const QString version = h.versions(piece) + QStringLiteral("/v1.md");
        const qint64 fileTime = modified(file);
        // File times advance in coarse ticks, so a rewrite right after the first could carry the
        // same time and go unnoticed. The pause puts a rewrite on a later tick.
        QTest::qWait(20);
        QVERIFY(h.sync());
        QCOMPARE(modified(file), fileTime);
        // A version the writer edited is put back; a removed README returns,
        // an edited one stays.
        QVERIFY(test::writeAll(version, "edited"));
        QFile::remove(h.backup() + QStringLiteral("/README.txt"));
        QVERIFY(h.sync());
        QVERIFY(test::readAll(version).endsWith("Version 1\n"));
        QVERIFY(QFileInfo::exists(h.backup() + QStringLiteral("/README.txt")));
        QVERIFY(test::writeAll(h.backup() + QStringLiteral("/README.txt"), "my notes"));
        QVERIFY(h.sync());
        QCOMPARE(test::readAll(h.backup() + QStringLiteral("/README.txt")), QByteArray("my notes"));
    }

    void deletedAndTrashedPiecesKeepTheirFiles()
    {
        ServiceHarness h;
        Project *kept = h.pieces.project;
        h.write(kept, QStringLiteral("Kept."));
        Project *trashed = h.addPiece(QStringLiteral("Trashed"));
        h.write(trashed, QStringLiteral("In the Trash."));
        // A piece in the Trash is still in the store, and the sync writes its file like that of
        // the others.
        trashed->deletedAt.set(h.clock.now());
        QVERIFY(h.pieces.context().save());
        QVERIFY(h.adopt(h.backup()));
        QVERIFY(QFileInfo::exists(h.pieceFile(trashed)));
        // The path is built from the piece's title and id, so it has to be taken before the piece
        // is removed from the context.
        const QString keptFile = h.pieceFile(kept);
        h.pieces.context().remove(kept);
        QVERIFY(h.pieces.context().save());
        QVERIFY(h.sync());
        QVERIFY(QFileInfo::exists(keptFile));
    }

    void quittingRunsTheWaitingSync()
    {
        ServiceHarness h;
        QVERIFY(h.adopt(h.backup()));
        Paragraph *paragraph = h.write(h.pieces.project, QStringLiteral("Typed"));
        QVERIFY(h.pieces.context().save());
        // One second is short of the 5 s wait, so the sync is still pending when the flush begins.
        h.continuous.advance(1s);
        // The editor still holds text: the flush commits it before the sync.
        h.service->setBeforeFlush([&] {
            paragraph->content.set(QStringLiteral("Typed and flushed"));
            h.pieces.context().save();
        });
        h.service->flushBeforeTermination();
        // Read as soon as the flush returns, without waiting for a signal, so the flush itself has
        // to last until the files are written.
        QVERIFY(test::readAll(h.pieceFile(h.pieces.project)).endsWith("Typed and flushed\n"));
        QVERIFY(!h.service->hasPendingSync());
        QVERIFY(!h.service->isSyncing());
    }

    // A folder too slow to finish in time does not hold up quitting.
    void quittingWaitsNoLongerThanItsLimit()
    {
        // With a limit of zero the wait runs out at once on a fast disk too, and the 200 pieces
        // keep the sync busy beyond it.
        ServiceHarness h(0ms);
        QVERIFY(h.adopt(h.backup()));
        for (int i = 0; i < 200; ++i)
            h.write(h.addPiece(QStringLiteral("Piece %1").arg(i)), QStringLiteral("Words."));
        QVERIFY(h.pieces.context().save());
        // Has to be registered before the flush. It also acts as a check, since Qt Test fails a
        // case whose expected message does not appear.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^\\[WritingBackup\\] sync at quit did "
                                                               "not finish within 0 s")));
        QElapsedTimer quitting;
        quitting.start();
        h.service->flushBeforeTermination();
        QVERIFY(quitting.elapsed() < 2000);
        QVERIFY(h.service->isSyncing());
        QSignalSpy finished(h.service.get(), &WritingBackupService::syncFinished);
        // The sync goes on after the flush has given up. It is waited out here so that it does not
        // still be writing while the harness and its temporary folder are taken down.
        QVERIFY(finished.wait(20000));
    }

    void quittingWithNothingWaitingWritesNothing()
    {
        ServiceHarness h;
        h.write(h.pieces.project, QStringLiteral("Words."));
        QVERIFY(h.adopt(h.backup()));
        // With the file gone, a sync would leave a trace on disk as well as a signal. Neither may
        // appear, because no save is waiting.
        QFile::remove(h.pieceFile(h.pieces.project));
        QSignalSpy started(h.service.get(), &WritingBackupService::syncStarted);
        h.service->flushBeforeTermination();
        QCOMPARE(started.count(), 0);
        QVERIFY(!QFileInfo::exists(h.pieceFile(h.pieces.project)));
    }

    void unusableFolders()
    {
        ServiceHarness h;
        QVERIFY(h.adopt(h.backup()));
        // A failed choice keeps its sentence; the folder in use stays.
        h.service->chooseFolder(h.root.filePath(QStringLiteral("missing")));
        QVERIFY(h.service->lastError().value_or(QString()).startsWith(QStringLiteral("Couldn't use that folder: ")));
        QCOMPARE(h.service->folderState(), BackupFolder::State::ready(h.backup()));
        QCOMPARE(h.preferences.value(BackupFolder::bookmarkKey).toString(), h.backup());

        // A folder that went away.
        QDir(h.backup()).removeRecursively();
        // Called directly, as no sync starts that could be waited for: the error and the state are
        // already set when the call returns. The state is unavailable and not unset, because the
        // writer's choice still stands.
        h.service->syncNow();
        QCOMPARE(h.service->lastError(),
                 std::optional(QStringLiteral("The backup folder was moved or deleted: ") + h.backup()));
        QCOMPARE(h.service->folderState().kind(), BackupFolder::State::Kind::unavailable);

        // A folder nobody can write into.
        const QString readOnly = h.root.filePath(QStringLiteral("ReadOnly"));
        test::ReadOnlyFolder locked(readOnly);
        if (!locked.ready())
            QSKIP("no read-only folder can be made here");
        h.service->chooseFolder(readOnly);
        QCOMPARE(h.service->lastError(),
                 std::optional(QStringLiteral("Scrivet can't write to the backup folder: ") + readOnly));
    }

    void turningOffKeepsTheCopies()
    {
        ServiceHarness h;
        h.write(h.pieces.project, QStringLiteral("Words."));
        QVERIFY(h.adopt(h.backup()));
        // A save after the first sync leaves one waiting, so that turning off has something to
        // cancel.
        h.write(h.pieces.project, QStringLiteral("More."));
        QVERIFY(h.pieces.context().save());
        QVERIFY(h.service->hasPendingSync());
        h.service->turnOff();
        QVERIFY(!h.service->hasPendingSync());
        QCOMPARE(h.service->folderState(), BackupFolder::State::notSet());
        QCOMPARE(h.preferences.stringValue(BackupFolder::decisionKey), QStringLiteral("declined"));
        QVERIFY(!h.preferences.contains(BackupFolder::bookmarkKey));
        QVERIFY(QFileInfo::exists(h.pieceFile(h.pieces.project)));
        QSignalSpy started(h.service.get(), &WritingBackupService::syncStarted);
        // Ten seconds is twice the wait after a save, so a timer that had survived turning off
        // would have fired by now.
        h.continuous.advance(10s);
        QCOMPARE(started.count(), 0);
    }
};

// The cases need an event loop for their signals but no widgets, so this runs on a core
// application without a display. The include after it brings in the meta-object code for the class
// declared in this source file.
QTEST_GUILESS_MAIN(WritingBackupServiceTest)
#include "tst_writing_backup_service.moc"
