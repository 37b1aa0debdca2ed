#include "../app/CutWrites.h"
#include "../app/TestFolders.h"
#include "DiskThatFills.h"
#include "FillingDisk.h"
#include "PlainSql.h"
#include "Screenshot.h"
#include "StartupFixture.h"
#include "app/CritiqueResultStore.h"
#include "app/MainWindow.h"
#include "app/SideFileWrites.h"
#include "app/UnsavedChangesFile.h"
#include "core/Text.h"
#include "core/Uuid.h"
#include "core/WorkPool.h"
#include "critique/engine/CritiquePersistError.h"
#include "critique/engine/CritiquePersistence.h"
#include "model/conversation/CompositionTurn.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "shell/AppWindows.h"
#include "startup/AppServices.h"
#include "startup/UnsavedChangesRecovery.h"
#include "store/Context.h"
#include "store/PendingRecords.h"
#include "workspace/UnsentMessages.h"
#include "workspace/WorkspaceStore.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <functional>
#include <future>
#include <thread>

using namespace scrivet;
using namespace scrivet::test;
using namespace std::chrono_literals;

namespace {

const QString keptParagraph = QStringLiteral("The harbour was quiet that morning.");
const QString typedParagraph = QStringLiteral("Nobody had seen the boats leave.");

// Where the text of the piece "Gull" is when the piece is deleted for good.
enum class GullText { none, typedUnderTheHold, inTheFile };

// How a test damages the changes a file keeps.
enum class Damage { ownerNotAnId, unknownType, paragraphOfNoPiece, paragraphOfAnotherPiece, paragraphDeleted };

// What the writer changed in a save after the file was kept.
enum class SavedSince { moreText, changedText, title };

// Where a process stops as a launch brings back a file read in part: as the
// save of what came back begins, once the file is linked aside after that
// save, or once it is linked aside before the copy a failed save writes in
// its place.
enum class StopAt { theSave, theLinkAfterTheSave, theLinkBeforeACopy };

// How the file of the unsent messages is found at a launch: with a copy cut
// short beside a whole one, holding what this build cannot read, or so
// beside the file of the changes a quit kept, read in part too.
enum class UnsentDamage { cutCopy, notReadWhole, besideTheChangesNotReadWhole };

// What follows a launch that could not write what came back.
enum class AfterTheLaunch { aSaveFailsAgain, theQuitsSaveFails, aSaveSucceeds, theDiskClears };

// A new piece in the Composition room, with no text yet.
Project &newPiece(WorkspaceStore &workspace, const QString &title)
{
    return workspace.startProject(title, std::nullopt, std::nullopt, Phase::composition);
}

// A piece with one stored paragraph, and the editor holding one more that
// only the quit's flush commits.
struct TypedPiece {
    QUuid projectID;
    std::optional<QUuid> promptID;
    QString title;
    QUuid keptParagraphID;
};

TypedPiece typeIntoNewPiece(ScrivetApp &app)
{
    WorkspaceStore &workspace = app.services()->workspace();
    store::Context &context = workspace.modelContext();
    Project &project = newPiece(workspace, QStringLiteral("Harbour"));
    const std::optional<QUuid> promptID =
        workspace.activePrompt() ? std::optional(workspace.activePrompt()->id()) : std::nullopt;
    const auto addParagraph = [&context, &project, promptID, &clock = app.clock()](const QString &text, qint64 order) {
        auto *paragraph = context.insert(std::make_unique<Paragraph>(text, order, clock));
        paragraph->promptID.set(promptID);
        paragraph->project.set(&project);
        return paragraph;
    };
    const QUuid keptID = addParagraph(keptParagraph, 0)->id();
    context.save();
    workspace.setPendingEditFlush(
        WorkspaceStore::PendingEditFlush{&app, [addParagraph] { addParagraph(typedParagraph, 1); }});
    return {project.id(), promptID, project.title(), keptID};
}

// Commits one more paragraph into the piece, as the editor's typing does,
// without saving it.
void typeParagraph(ScrivetApp &app, const TypedPiece &piece, const QString &text, qint64 order)
{
    store::Context &context = app.services()->workspace().modelContext();
    auto *project = context.object<Project>(piece.projectID);
    auto *paragraph = context.insert(std::make_unique<Paragraph>(text, order, app.clock()));
    paragraph->promptID.set(piece.promptID);
    paragraph->project.set(project);
    project->updatedAt.set(app.clock().now());
}

QStringList storedParagraphs(const QString &storePath)
{
    return PlainSql(storePath).texts(QStringLiteral("SELECT content FROM Paragraph ORDER BY orderIndex"));
}

// The real disk, keeping the last bytes written atomically to each path.
class RecordingDisk final : public SideFileWrites {
public:
    mutable QHash<QString, QByteArray> written;

    void writeAtomically(const QByteArray &bytes, const QString &destination) const override
    {
        m_disk->writeAtomically(bytes, destination);
        written.insert(destination, bytes);
    }
    void reserve(const QString &path, qint64 size) const override { m_disk->reserve(path, size); }
    void writeAt(const QString &path, qint64 offset, const QByteArray &bytes) const override
    {
        m_disk->writeAt(path, offset, bytes);
    }

private:
    std::shared_ptr<const SideFileWrites> m_disk = SideFileWrites::disk(FileManager(QString()));
};

// The files of the store's folder, and of the folders in it, copied into
// `folder` as a process killed now leaves them: the names of one file (a
// hard link) stay names of one file.
void copyAsKilled(const QString &storePath, const QString &dataLocation, const QString &folder)
{
    const QString storeFolder = QFileInfo(storePath).absolutePath();
    const QString target = folder + u'/' + QDir(dataLocation).relativeFilePath(storeFolder);
    QDir().mkpath(target);
    // Each file copied, with its copy.
    QList<std::pair<QString, QString>> copied;
    QDirIterator files(storeFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString copy = target + u'/' + QDir(storeFolder).relativeFilePath(file);
        QDir().mkpath(QFileInfo(copy).absolutePath());
        const auto linked = std::ranges::find_if(copied, [&file](const std::pair<QString, QString> &was) {
            return FileManager::isSameFile(was.first, file);
        });
        if (linked != copied.end())
            FileManager(QString()).link(linked->second, copy);
        else if (QFile::copy(file, copy))
            copied.append({file, copy});
    }
}

// The real disk, counting the copies of the recovery file written whole
// into its place.
class CompletedRecoveryWrites final : public SideFileWrites {
public:
    mutable std::atomic<int> completed = 0;

    void writeAtomically(const QByteArray &bytes, const QString &destination) const override
    {
        m_disk->writeAtomically(bytes, destination);
        if (destination.endsWith(QStringLiteral("unsaved-text.json")))
            ++completed;
    }
    void reserve(const QString &path, qint64 size) const override { m_disk->reserve(path, size); }
    void writeAt(const QString &path, qint64 offset, const QByteArray &bytes) const override
    {
        m_disk->writeAt(path, offset, bytes);
    }

private:
    std::shared_ptr<const SideFileWrites> m_disk = SideFileWrites::disk(FileManager(QString()));
};

// A disk where the process stops just after its first link: `stop` runs
// there, as the process killed at that moment would leave the disk.
class StopAfterALink final : public SideFileWrites {
public:
    StopAfterALink(std::shared_ptr<const SideFileWrites> disk, std::function<void()> stop)
        : m_disk(std::move(disk))
        , m_stop(std::move(stop))
    {
    }

    void writeAtomically(const QByteArray &bytes, const QString &destination) const override
    {
        m_disk->writeAtomically(bytes, destination);
    }
    void reserve(const QString &path, qint64 size) const override { m_disk->reserve(path, size); }
    void writeAt(const QString &path, qint64 offset, const QByteArray &bytes) const override
    {
        m_disk->writeAt(path, offset, bytes);
    }
    void link(const QString &existing, const QString &name) const override
    {
        m_disk->link(existing, name);
        if (!std::exchange(m_stopped, true))
            m_stop();
    }
    qint64 freeSpace(const QString &folder) const override { return m_disk->freeSpace(folder); }

private:
    std::shared_ptr<const SideFileWrites> m_disk;
    std::function<void()> m_stop;
    mutable bool m_stopped = false;
};

QString typedText()
{
    return keptParagraph + QStringLiteral("\n\n") + typedParagraph;
}

// The real disk, where a write of the recovery file waits, once it has
// begun, until the test lets it go on (or a long while has passed).
class HeldRecoveryWrite final : public SideFileWrites {
public:
    std::future<void> begun() { return m_begun.get_future(); }
    void release() { m_release.set_value(); }
    bool ended() const { return m_ended; }

    void writeAtomically(const QByteArray &bytes, const QString &destination) const override
    {
        if (destination.endsWith(QStringLiteral("unsaved-text.json")) && !m_held.exchange(true)) {
            m_begun.set_value();
            m_released.wait_for(30s);
        }
        m_disk->writeAtomically(bytes, destination);
        m_ended = true;
    }
    void reserve(const QString &path, qint64 size) const override { m_disk->reserve(path, size); }
    void writeAt(const QString &path, qint64 offset, const QByteArray &bytes) const override
    {
        m_disk->writeAt(path, offset, bytes);
    }

private:
    std::shared_ptr<const SideFileWrites> m_disk = SideFileWrites::disk(FileManager(QString()));
    mutable std::promise<void> m_begun;
    std::promise<void> m_release;
    std::shared_future<void> m_released = m_release.get_future().share();
    mutable std::atomic<bool> m_held = false;
    mutable std::atomic<bool> m_ended = false;
};

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void putBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file beside the store that keeps the piece's typed text with a member
// this build cannot read, as an earlier build wrote it (its JSON alone): a
// launch keeps it aside. Gives its bytes.
QByteArray leaveAFileToKeepAside(const UnsavedChangesFile &file, const TypedPiece &piece)
{
    file.write({{piece.projectID, piece.promptID, typedText()}});
    const QByteArray copy = bytesOf(file.path());
    QJsonObject object = QJsonDocument::fromJson(copy.mid(copy.indexOf('{'))).object();
    object.insert(QStringLiteral("checksum"), 1);
    const QByteArray damaged = QJsonDocument(object).toJson();
    putBytes(file.path(), damaged);
    return damaged;
}

} // namespace

class TestUnsavedChangesRecovery : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString data(const QString &name) const { return m_dir.filePath(name); }

    // Types into a new piece in `folder`, leaves no edit to flush and ends
    // the application; gives the store's path.
    QString typeAndQuit(const QString &folder, TypedPiece &piece)
    {
        ScrivetApp app(startupSetup(folder, false));
        piece = typeIntoNewPiece(app);
        app.services()->workspace().setPendingEditFlush(std::nullopt);
        return app.services()->sharedModelContext().path();
    }

    // Types into a new piece in `folder` and quits while another program
    // holds the store's write lock; gives the store's path.
    QString quitWithTheStoreHeld(const QString &folder, TypedPiece &piece,
                                 std::function<void(ScrivetApp &)> beforeQuit = {},
                                 std::shared_ptr<const SideFileWrites> writes = nullptr)
    {
        ScrivetApp::Setup setup = startupSetup(folder, false);
        setup.sideFileWrites = std::move(writes);
        ScrivetApp app(std::move(setup));
        piece = typeIntoNewPiece(app);
        const QString path = app.services()->sharedModelContext().path();
        if (beforeQuit)
            beforeQuit(app);
        PlainSql other(path);
        other.exec(QStringLiteral("BEGIN IMMEDIATE"));
        const bool lastSaveFailed = app.quit();
        other.exec(QStringLiteral("ROLLBACK"));
        return lastSaveFailed ? path : QString();
    }

private Q_SLOTS:
    void init() { QVERIFY(m_dir.isValid()); }

    // The file holds each entry as written, and nothing once emptied; the
    // write leaves no temporary file behind.
    void theFileKeepsItsEntries()
    {
        QTemporaryDir folder;
        const UnsavedChangesFile file(folder.filePath(QStringLiteral("scrivet.store")));
        const QList<UnsavedChangesFile::Entry> entries{
            {QUuid::createUuid(), QUuid::createUuid(), QStringLiteral("One \u201cquoted\u201d\n\nTwo / three")},
            {QUuid::createUuid(), std::nullopt, QStringLiteral("Without a prompt")},
        };
        file.write(entries);
        QCOMPARE(file.read(), entries);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("unsaved-text.json")});
        file.write({});
        QVERIFY(!file.exists());
        QCOMPARE(file.read(), QList<UnsavedChangesFile::Entry>());
    }

    // A quit whose last save fails keeps the piece's text beside the store;
    // the next launch commits it into the piece as typing (the paragraph
    // that was stored keeps its record), saves it and removes the file. A
    // text whose piece is gone is offered once, as a new piece, and the file
    // goes all the same.
    void aFailedLastSaveKeepsTheTextForTheNextLaunch_data()
    {
        QTest::addColumn<bool>("pieceGone");
        QTest::newRow("the piece is there") << false;
        QTest::newRow("the piece is gone") << true;
    }

    void aFailedLastSaveKeepsTheTextForTheNextLaunch()
    {
        QFETCH(bool, pieceGone);
        const QString folder = data(QString::fromLatin1(QTest::currentDataTag()));
        TypedPiece piece;
        const QString storePath = quitWithTheStoreHeld(folder, piece);
        QVERIFY(!storePath.isEmpty());
        const UnsavedChangesFile file(storePath);
        QCOMPARE(file.read(), (QList<UnsavedChangesFile::Entry>{{piece.projectID, piece.promptID, typedText()}}));
        QCOMPARE(storedParagraphs(storePath), QStringList{keptParagraph});
        if (pieceGone)
            QVERIFY(PlainSql(storePath).exec(QStringLiteral("PRAGMA foreign_keys = ON; DELETE FROM Project")));

        {
            ScrivetApp next(startupSetup(folder, false));
            QVERIFY(next.services());
            const std::optional<QString> notice = next.unsavedChangesNotice();
            QVERIFY(notice);
            QVERIFY(!file.exists());
            if (pieceGone) {
                QVERIFY2(notice->contains(QStringLiteral("a new piece, \u201cYour last changes\u201d")),
                         qPrintable(*notice));
                QCOMPARE(PlainSql(storePath).texts(QStringLiteral("SELECT title FROM Project")),
                         QStringList{QStringLiteral("Your last changes")});
                QCOMPARE(storedParagraphs(storePath), (QStringList{keptParagraph, typedParagraph}));
            } else {
                QVERIFY2(notice->contains(QStringLiteral("back in \u201c%1\u201d.").arg(piece.title)),
                         qPrintable(*notice));
                QCOMPARE(storedParagraphs(storePath), (QStringList{keptParagraph, typedParagraph}));
                auto *kept = next.services()->sharedModelContext().object<Paragraph>(piece.keptParagraphID);
                QVERIFY(kept);
                QCOMPARE(kept->content(), keptParagraph);
            }
        }
        // Told once.
        ScrivetApp again(startupSetup(folder, false));
        QCOMPARE(again.unsavedChangesNotice(), std::nullopt);
    }

    // Text and changes for a piece in the Trash come back into it, and the
    // writer is told where that piece is. A piece past its days in the Trash
    // goes with the launch's purge: its text comes back in a new piece
    // instead, and its changes are told as lost.
    void textOfAPieceInTheTrashSaysWhereItIs_data()
    {
        QTest::addColumn<int>("daysInTheTrash");
        QTest::newRow("within its days") << 0;
        QTest::newRow("past its days") << 31;
    }

    void textOfAPieceInTheTrashSaysWhereItIs()
    {
        QFETCH(int, daysInTheTrash);
        const QString folder = data(QStringLiteral("trash-") + QString::fromLatin1(QTest::currentDataTag()));
        QString storePath;
        TypedPiece piece;
        {
            ScrivetApp app(startupSetup(folder, false));
            piece = typeIntoNewPiece(app);
            WorkspaceStore &workspace = app.services()->workspace();
            workspace.setPendingEditFlush(std::nullopt);
            workspace.activeProject()->deletedAt.set(app.clock().now().addDays(-daysInTheTrash));
            QVERIFY(workspace.modelContext().save());
            storePath = workspace.modelContext().path();
            workspace.activeProject()->title.set(QStringLiteral("Harbour at dawn"));
            UnsavedChangesFile(storePath).write({{piece.projectID, piece.promptID, typedText()}},
                                                workspace.modelContext().pendingRecords().toJson());
            workspace.activeProject()->title.set(piece.title);
        }
        ScrivetApp next(startupSetup(folder, false));
        next.runLaunchTask();
        QVERIFY(next.unsavedChangesNotice());
        const QString notice = *next.unsavedChangesNotice();
        if (daysInTheTrash == 0) {
            QVERIFY2(notice.contains(QStringLiteral("They are back in \u201cHarbour at dawn\u201d (in the Trash).")),
                     qPrintable(notice));
        } else {
            QVERIFY2(notice.contains(QStringLiteral("so it kept them aside. One change couldn't be brought back, as "
                                                    "what it belonged to is gone. The piece they belonged to is gone, "
                                                    "so they are in a new piece, \u201cYour last changes\u201d.")),
                     qPrintable(notice));
            QCOMPARE(PlainSql(storePath).texts(QStringLiteral("SELECT title FROM Project")),
                     QStringList{QStringLiteral("Your last changes")});
        }
        QCOMPARE(storedParagraphs(storePath), (QStringList{keptParagraph, typedParagraph}));
    }

    // A launch cut after saving the new piece for texts whose piece is gone,
    // before the file went: the next launch finds that piece rather than
    // making another with the text again, also with a new version's text.
    void aLaunchCutBeforeTheFileWentMakesNoSecondPiece_data()
    {
        QTest::addColumn<QStringList>("versionText");
        QTest::newRow("the draft's text") << QStringList();
        QTest::newRow("and a new version's") << QStringList{QStringLiteral("A version made at the quit.")};
    }

    void aLaunchCutBeforeTheFileWentMakesNoSecondPiece()
    {
        QFETCH(QStringList, versionText);
        const QString folder = data(QStringLiteral("cut-launch-") + QString::fromLatin1(QTest::currentDataTag()));
        TypedPiece piece;
        auto disk = std::make_shared<RecordingDisk>();
        const QString storePath = quitWithTheStoreHeld(
            folder, piece,
            [&versionText](ScrivetApp &app) {
                WorkspaceStore &workspace = app.services()->workspace();
                if (versionText.isEmpty())
                    return;
                workspace.setPendingEditFlush(WorkspaceStore::PendingEditFlush{
                    &app, [&workspace, &versionText, typed = workspace.pendingEditFlush()->flush] {
                        typed();
                        workspace.mintDraftVersion(*workspace.activeProject(), versionText.first(), std::nullopt,
                                                   std::nullopt, nullptr);
                    }});
            },
            disk);
        QVERIFY(!storePath.isEmpty());
        QVERIFY(PlainSql(storePath).exec(QStringLiteral("PRAGMA foreign_keys = ON; DELETE FROM Project")));
        const UnsavedChangesFile file(storePath);
        {
            ScrivetApp::Setup setup = startupSetup(folder, false);
            setup.sideFileWrites = disk;
            ScrivetApp next(std::move(setup));
            QVERIFY(next.unsavedChangesNotice());
        }
        // The file as it stood when the store had saved the new piece: as
        // the launch last wrote it.
        QVERIFY(!file.exists());
        QVERIFY(!disk->written.value(file.path()).isEmpty());
        QFile left(file.path());
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.write(disk->written.value(file.path()));
        left.close();

        ScrivetApp again(startupSetup(folder, false));
        QVERIFY(again.unsavedChangesNotice());
        QVERIFY2(again.unsavedChangesNotice()->contains(QStringLiteral("a new piece, \u201cYour last changes\u201d")),
                 qPrintable(*again.unsavedChangesNotice()));
        QCOMPARE(PlainSql(storePath).texts(QStringLiteral("SELECT title FROM Project")),
                 QStringList{QStringLiteral("Your last changes")});
        QCOMPARE(storedParagraphs(storePath), (QStringList{keptParagraph, typedParagraph} + versionText));
        QVERIFY(!file.exists());
    }

    // A quit killed after the file's temporary was written but before its
    // rename: the next launch reads a temporary whose copy is whole, and
    // keeps one cut short aside, which it names; so it does with an earlier
    // build's (its JSON alone), which never becomes the room.
    void aWriteCutBeforeItsRenameIsRead_data()
    {
        QTest::addColumn<bool>("whole");
        QTest::addColumn<bool>("earlierBuild");
        QTest::newRow("whole") << true << false;
        QTest::newRow("cut short") << false << false;
        QTest::newRow("an earlier build's, cut short") << false << true;
    }

    void aWriteCutBeforeItsRenameIsRead()
    {
        QFETCH(bool, whole);
        QFETCH(bool, earlierBuild);
        const QString folder = data(QStringLiteral("cut-") + QString::fromLatin1(QTest::currentDataTag()));
        TypedPiece piece;
        const QString storePath = quitWithTheStoreHeld(folder, piece);
        QVERIFY(!storePath.isEmpty());
        const UnsavedChangesFile file(storePath);
        QFile written(file.path());
        QVERIFY(written.open(QIODevice::ReadOnly));
        QByteArray bytes = written.readAll();
        written.close();
        QVERIFY(written.remove());
        if (earlierBuild)
            bytes = bytes.sliced(bytes.indexOf('{'));
        QFile temporary(file.temporaryPath());
        QVERIFY(temporary.open(QIODevice::WriteOnly));
        temporary.write(whole ? bytes : bytes.left(bytes.size() / 2));
        temporary.close();

        ScrivetApp next(startupSetup(folder, false));
        if (!whole) {
            QVERIFY(next.unsavedChangesNotice());
            QVERIFY2(next.unsavedChangesNotice()->contains(QStringLiteral("which Scrivet can't read.")),
                     qPrintable(*next.unsavedChangesNotice()));
            QCOMPARE(storedParagraphs(storePath), QStringList{keptParagraph});
            QVERIFY(!file.exists());
            QVERIFY(!QFileInfo::exists(file.temporaryPath()));
            QVERIFY(!bytesOf(file.reservePath()).trimmed().startsWith('{'));
            return;
        }
        QVERIFY(next.unsavedChangesNotice());
        QCOMPARE(storedParagraphs(storePath), (QStringList{keptParagraph, typedParagraph}));
        QVERIFY(!QFileInfo::exists(file.temporaryPath()));
        QVERIFY(!file.exists());
    }

    // A later copy of the file cut short as it was written (a kill, a power
    // cut) is never read: the copy before it comes back, and the writer is
    // told that the last moment's changes could not be read.
    void aCopyCutShortBringsBackTheOneBefore()
    {
        const QString folder = data(QStringLiteral("cut-copy"));
        TypedPiece piece;
        const QString storePath = quitWithTheStoreHeld(folder, piece);
        QVERIFY(!storePath.isEmpty());
        auto disk = std::make_shared<CutWrites>();
        const UnsavedChangesFile file(storePath, FileManager(), disk);
        disk->cutAfter(160);
        QVERIFY_THROWS_EXCEPTION(
            KilledDuringTheWrite,
            file.write({{piece.projectID, piece.promptID, typedText() + QStringLiteral("\n\nThe gulls knew first.")}},
                       Json(), QDateTime(QDate(2026, 3, 4), QTime(9, 1))));

        ScrivetApp next(startupSetup(folder, false));
        const std::optional<QString> notice = next.unsavedChangesNotice();
        QVERIFY(notice);
        QVERIFY2(notice->contains(QStringLiteral("back in \u201c%1\u201d. Your changes of the last moment couldn't "
                                                 "be read.")
                                      .arg(piece.title)),
                 qPrintable(*notice));
        QCOMPARE(storedParagraphs(storePath), (QStringList{keptParagraph, typedParagraph}));
        QVERIFY(!file.exists());
    }

    // What the launch finds of the unsent messages is told as a message the
    // writer was writing, apart from the changes a quit kept: a copy cut
    // short beside a whole one (the text before it comes back), a file that
    // cannot be read whole, named where it is kept, and beside it the file
    // of the changes, kept aside too, each named.
    void theUnsentTextIsToldAsAMessage_data()
    {
        QTest::addColumn<UnsentDamage>("damage");
        QTest::newRow("a cut copy") << UnsentDamage::cutCopy;
        QTest::newRow("a file not read whole") << UnsentDamage::notReadWhole;
        QTest::newRow("both files not read whole") << UnsentDamage::besideTheChangesNotReadWhole;
    }

    void theUnsentTextIsToldAsAMessage()
    {
        QFETCH(UnsentDamage, damage);
        const QString folder = data(QStringLiteral("unsent-") + QString::fromLatin1(QTest::currentDataTag()));
        const QString typed = QStringLiteral("Is the bell too loud?");
        QString unsentPath;
        TypedPiece piece;
        QString storePath;
        {
            ScrivetApp app(startupSetup(folder, false));
            piece = typeIntoNewPiece(app);
            WorkspaceStore &workspace = app.services()->workspace();
            workspace.setPendingEditFlush(std::nullopt);
            UnsentMessages &unsent = workspace.unsentMessages();
            unsent.setText(UnsentMessages::Field::compositionMessage, piece.projectID, piece.promptID, typed);
            unsent.writeOwed();
            unsentPath = unsent.filePath();
            storePath = workspace.modelContext().path();
        }
        if (damage == UnsentDamage::cutCopy) {
            putBytes(FileManager::temporaryPathFor(unsentPath), bytesOf(unsentPath).chopped(20));
        } else {
            // A field of a later build's beside the text, in an earlier
            // build's file (its JSON alone).
            const QByteArray copy = bytesOf(unsentPath);
            QJsonObject object = QJsonDocument::fromJson(copy.mid(copy.indexOf('{'))).object();
            QJsonArray texts = object.value(QStringLiteral("texts")).toArray();
            texts.append(QJsonObject{{QStringLiteral("field"), QStringLiteral("voiceLabNote")},
                                     {QStringLiteral("projectID"), uuidText(piece.projectID)},
                                     {QStringLiteral("text"), QStringLiteral("A later build's")}});
            object.insert(QStringLiteral("texts"), texts);
            putBytes(unsentPath, QJsonDocument(object).toJson());
        }
        if (damage == UnsentDamage::besideTheChangesNotReadWhole)
            leaveAFileToKeepAside(UnsavedChangesFile(storePath), piece);

        ScrivetApp next(startupSetup(folder, false));
        QCOMPARE(next.services()->workspace().unsentMessages().text(UnsentMessages::Field::compositionMessage,
                                                                    piece.projectID, piece.promptID),
                 typed);
        const QDir undecodable(QFileInfo(storePath).absolutePath() + QStringLiteral("/Undecodable"));
        const QStringList unsentAside = undecodable.entryList({QStringLiteral("unsent-text-*")}, QDir::Files);
        const QStringList changesAside = undecodable.entryList({QStringLiteral("unsaved-text-*")}, QDir::Files);
        QCOMPARE(unsentAside.size(), damage == UnsentDamage::cutCopy ? 0 : 1);
        QCOMPARE(changesAside.size(), damage == UnsentDamage::besideTheChangesNotReadWhole ? 1 : 0);
        const QString unsentKept = unsentAside.isEmpty()
            ? QString()
            : QStringLiteral("Scrivet couldn't read all of the messages you were writing; what it couldn't read is "
                             "kept in \u201c%1\u201d.")
                  .arg(undecodable.filePath(unsentAside.first()));
        switch (damage) {
        case UnsentDamage::cutCopy:
            QCOMPARE(next.unsavedChangesNotice(),
                     std::optional(QStringLiteral("Scrivet closed while it was keeping a copy of a message you were "
                                                  "writing. Your changes of the last moment couldn't be read.")));
            break;
        case UnsentDamage::notReadWhole: QCOMPARE(next.unsavedChangesNotice(), std::optional(unsentKept)); break;
        case UnsentDamage::besideTheChangesNotReadWhole:
            QCOMPARE(next.unsavedChangesNotice(),
                     std::optional(QStringLiteral("Scrivet couldn't save your last changes when it closed, so it kept "
                                                  "them aside. They are back in \u201c%1\u201d. What Scrivet "
                                                  "couldn't read is kept in \u201c%2\u201d. %3")
                                       .arg(piece.title, undecodable.filePath(changesAside.first()), unsentKept)));
            break;
        }
    }

    // A launch that saved what the file held but could not remove it leaves
    // the file to the next failed save, which carries its entries into the
    // file it writes: each keeps the time it was taken, so the launch after
    // keeps the paragraphs saved since, and makes no version of the older
    // text, which the draft saved since holds.
    void anEntryCarriedFromAnEarlierFileKeepsItsTime()
    {
        const QString folder = data(QStringLiteral("carried"));
        TypedPiece harbour;
        const QString storePath = quitWithTheStoreHeld(folder, harbour);
        QVERIFY(!storePath.isEmpty());
        const QByteArray outlived = bytesOf(UnsavedChangesFile(storePath).path());
        const QString later = QStringLiteral("The boats came back at dusk.");
        const QString killed = data(QStringLiteral("carried-killed"));
        {
            ScrivetApp::Setup setup = startupSetup(folder, false);
            auto *clock = static_cast<ManualClock *>(setup.clock.get());
            ScrivetApp app(std::move(setup));
            QVERIFY(app.unsavedChangesNotice());
            WorkspaceStore &workspace = app.services()->workspace();
            store::Context &context = workspace.modelContext();
            const UnsavedChangesFile file(context.path());
            // As a removal that failed leaves it.
            putBytes(file.path(), outlived);
            clock->advance(60'000);
            typeParagraph(app, harbour, later, 2);
            QVERIFY(context.save());
            Project &quay = newPiece(workspace, QStringLiteral("Quay"));
            QVERIFY(context.save());
            clock->advance(60'000);

            PlainSql other(context.path());
            QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
            typeParagraph(app, TypedPiece{quay.id(), std::nullopt, quay.title(), {}}, typedParagraph, 0);
            QVERIFY(!context.save());
            QTRY_VERIFY(file.exists() && file.read().size() == 2);
            writePool()->waitForDone();
            copyAsKilled(context.path(), folder, killed);
            QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        }
        ScrivetApp next(startupSetup(killed, false));
        const QString path = next.services()->sharedModelContext().path();
        const std::optional<QString> notice = next.unsavedChangesNotice();
        QVERIFY(notice);
        QVERIFY2(notice->contains(QStringLiteral("back in \u201cQuay\u201d.")), qPrintable(*notice));
        // The draft saved since holds the older text, so no version repeats it.
        QVERIFY2(!notice->contains(QStringLiteral("Text older than what was saved since")), qPrintable(*notice));
        QVERIFY2(storedParagraphs(path).contains(later), qPrintable(storedParagraphs(path).join(u'|')));
        QCOMPARE(PlainSql(path).texts(QStringLiteral("SELECT body FROM Draft")), QStringList());
    }

    // On a full disk, a change too large for the room kept leaves the texts
    // the writer typed kept without it, before and after it, and the next
    // launch says what was left out.
    void aChangeLargerThanTheRoomLeavesTheTypedTextKept()
    {
        const QString folder = data(QStringLiteral("larger-than-the-room"));
        auto disk = std::make_shared<FillingDisk>();
        ScrivetApp::Setup setup = startupSetup(folder, false);
        setup.sideFileWrites = disk;
        const QString afterwards = QStringLiteral("The gulls knew first.");
        const QString killed = data(QStringLiteral("larger-than-the-room-killed"));
        {
            ScrivetApp app(std::move(setup));
            const TypedPiece piece = typeIntoNewPiece(app);
            WorkspaceStore &workspace = app.services()->workspace();
            workspace.setPendingEditFlush(std::nullopt);
            store::Context &context = workspace.modelContext();
            const UnsavedChangesFile file(context.path());
            writePool()->waitForDone();
            QCOMPARE(file.roomKept(), UnsavedChangesFile::reservedRoom);
            *disk->full = true;

            PlainSql other(context.path());
            QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
            workspace.mintDraftVersion(*context.object<Project>(piece.projectID),
                                       QStringLiteral("A long version. ").repeated(80'000), piece.promptID,
                                       std::nullopt, nullptr);
            typeParagraph(app, piece, typedParagraph, 1);
            QVERIFY(!context.save());
            QTRY_VERIFY(file.exists() && file.read().size() == 1 && file.read().first().text == typedText());
            typeParagraph(app, piece, afterwards, 2);
            QVERIFY(!context.save());
            QTRY_VERIFY(file.read().first().text.endsWith(afterwards));
            writePool()->waitForDone();
            copyAsKilled(context.path(), folder, killed);
            QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        }
        ScrivetApp next(startupSetup(killed, false));
        const QString path = next.services()->sharedModelContext().path();
        const std::optional<QString> notice = next.unsavedChangesNotice();
        QVERIFY(notice);
        QVERIFY2(notice->contains(QRegularExpression(QStringLiteral(
                     "back in \u201cHarbour\u201d\\..* other changes? couldn't be kept, as the disk was full\\."))),
                 qPrintable(*notice));
        QCOMPARE(storedParagraphs(path), (QStringList{keptParagraph, typedParagraph, afterwards}));
    }

    // On a full disk, a copy too large for the room keeps the texts and, of
    // the other changes, what the room holds beside them, the writer's own
    // words first: the margin question beside a reply larger than the room,
    // beside a smaller reply the room would hold instead of it, and as many
    // questions as the room holds. The next launch brings them back and says
    // how many changes were left out.
    void whatTheRoomHoldsBesideTheTextsIsKept_data()
    {
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("question");
        QTest::addColumn<int>("reply");
        QTest::addColumn<int>("fewestKept");
        QTest::addColumn<int>("mostKept");
        QTest::newRow("a reply larger than the room") << 1 << 40 << 5'000'000 << 1 << 1;
        QTest::newRow("a reply the room would hold instead") << 1 << 700'000 << 600'000 << 1 << 1;
        QTest::newRow("more questions than the room holds") << 400 << 3'000 << 40 << 200 << 399;
    }

    void whatTheRoomHoldsBesideTheTextsIsKept()
    {
        QFETCH(int, questions);
        QFETCH(int, question);
        QFETCH(int, reply);
        QFETCH(int, fewestKept);
        QFETCH(int, mostKept);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QString folder = data(QStringLiteral("room-holds-") + tag);
        const QString killed = data(QStringLiteral("room-holds-killed-") + tag);
        auto disk = std::make_shared<FillingDisk>();
        ScrivetApp::Setup setup = startupSetup(folder, false);
        setup.sideFileWrites = disk;
        const QString asked = QStringLiteral("Why does the harbour go quiet here? ").repeated(question).left(question);
        const QString answered = QStringLiteral("Because the boats have gone. ").repeated(reply).left(reply);
        {
            ScrivetApp app(std::move(setup));
            const TypedPiece piece = typeIntoNewPiece(app);
            WorkspaceStore &workspace = app.services()->workspace();
            workspace.setPendingEditFlush(std::nullopt);
            store::Context &context = workspace.modelContext();
            writePool()->waitForDone();
            QCOMPARE(UnsavedChangesFile(context.path()).roomKept(), UnsavedChangesFile::reservedRoom);
            *disk->full = true;

            PlainSql other(context.path());
            QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
            auto *project = context.object<Project>(piece.projectID);
            const auto say = [&](const QString &speaker, const QString &text) {
                auto *turn = context.insert(
                    std::make_unique<CompositionTurn>(speaker, text, CompositionTurn::nextOrderIndex(*project),
                                                      piece.promptID, std::nullopt, false, app.clock()));
                turn->project.set(project);
            };
            for (int i = 0; i < questions; ++i)
                say(QStringLiteral("writer"), asked);
            say(QStringLiteral("mentor"), answered);
            typeParagraph(app, piece, typedParagraph, 1);
            QVERIFY(!context.save());
            writePool()->waitForDone();
            copyAsKilled(context.path(), folder, killed);
            QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        }
        ScrivetApp next(startupSetup(killed, false));
        const QString path = next.services()->sharedModelContext().path();
        const std::optional<QString> notice = next.unsavedChangesNotice();
        QVERIFY(notice);
        QCOMPARE(storedParagraphs(path), (QStringList{keptParagraph, typedParagraph}));
        const QStringList kept = PlainSql(path).texts(QStringLiteral("SELECT text FROM CompositionTurn"));
        QVERIFY2(kept.size() >= fewestKept && kept.size() <= mostKept, qPrintable(QString::number(kept.size())));
        QCOMPARE(kept, QStringList(kept.size(), asked));
        const qsizetype leftOut = questions + 1 - kept.size();
        const QString told = leftOut == 1 ? QStringLiteral("One other change couldn't be kept")
                                          : QStringLiteral("%1 other changes couldn't be kept").arg(leftOut);
        QVERIFY2(notice->contains(QStringLiteral("back in \u201cHarbour\u201d. ") + told), qPrintable(*notice));
    }

    // A quit on a full disk writes its text into the room kept beside the
    // store while there was some; without that room, the next launch says
    // the text is lost rather than nothing.
    void aFullDiskAtTheQuit_data()
    {
        QTest::addColumn<bool>("roomKept");
        QTest::newRow("room kept at launch") << true;
        QTest::newRow("the disk was full at launch") << false;
    }

    void aFullDiskAtTheQuit()
    {
        QFETCH(bool, roomKept);
        const QString folder = data(QStringLiteral("full-") + QString::fromLatin1(QTest::currentDataTag()));
        auto disk = std::make_shared<FillingDisk>();
        *disk->full = !roomKept;
        TypedPiece piece;
        const QString storePath = quitWithTheStoreHeld(
            folder, piece, [full = disk->full](ScrivetApp &) { *full = true; }, disk);
        QVERIFY(!storePath.isEmpty());
        const UnsavedChangesFile file(storePath);
        QCOMPARE(file.exists(), roomKept);

        auto nextDisk = std::make_shared<FillingDisk>();
        ScrivetApp::Setup setup = startupSetup(folder, false);
        setup.sideFileWrites = nextDisk;
        ScrivetApp next(std::move(setup));
        const std::optional<QString> notice = next.unsavedChangesNotice();
        QVERIFY(notice);
        if (roomKept) {
            QVERIFY2(notice->contains(QStringLiteral("back in \u201c%1\u201d.").arg(piece.title)), qPrintable(*notice));
            QCOMPARE(storedParagraphs(storePath), (QStringList{keptParagraph, typedParagraph}));
        } else {
            QVERIFY2(notice->contains(QStringLiteral("They are lost.")), qPrintable(*notice));
        }
        // The room is kept again for the next quit.
        QCOMPARE(QFileInfo(file.reservePath()).size(), UnsavedChangesFile::reservedRoom);
        QVERIFY(!file.exists());
    }

    // A launch that keeps the file aside and whose save then fails, on a full
    // disk, keeps what came back beside the store at once, in the room kept
    // there: a process killed before a save succeeds loses none of it. The
    // file kept aside is never written over, also where its folder cannot
    // be made. With no room kept (the store's open gave it up), the file
    // stays in its place, where the next launch reads it again.
    void whatCameBackFromAFileKeptAsideIsKeptAgain_data()
    {
        QTest::addColumn<bool>("folderMade");
        QTest::addColumn<bool>("roomKept");
        QTest::newRow("kept in its folder") << true << true;
        QTest::newRow("its folder cannot be made") << false << true;
        QTest::newRow("no room kept") << true << false;
    }

    void whatCameBackFromAFileKeptAsideIsKeptAgain()
    {
        QFETCH(bool, folderMade);
        QFETCH(bool, roomKept);
        const QString folder = data(QStringLiteral("kept-again-") + QString::fromLatin1(QTest::currentDataTag()));
        TypedPiece piece;
        const QString storePath = typeAndQuit(folder, piece);
        const UnsavedChangesFile file(storePath);
        QVERIFY(file.roomKept() > 0);
        const QByteArray damaged = leaveAFileToKeepAside(file, piece);
        if (!folderMade)
            putBytes(QFileInfo(storePath).absolutePath() + QStringLiteral("/Undecodable"), "in the folder's place");
        if (!roomKept)
            QVERIFY(file.releaseRoom());

        const QString killed =
            data(QStringLiteral("kept-again-killed-") + QString::fromLatin1(QTest::currentDataTag()));
        {
            // The disk is full at the launch: the store opens, and the save
            // of what came back fails.
            const DiskThatFills disk([] { return true; }, DiskThatFills::Index::hasRoom);
            auto sideFiles = std::make_shared<FillingDisk>();
            *sideFiles->full = true;
            ScrivetApp::Setup setup = startupSetup(folder, false);
            setup.sideFileWrites = sideFiles;
            ScrivetApp launch(std::move(setup));
            QVERIFY(launch.services());
            QVERIFY(launch.services()->sharedModelContext().hasChanges());
            const std::optional<QString> notice = launch.unsavedChangesNotice();
            QVERIFY(notice);
            const QRegularExpressionMatch aside =
                QRegularExpression(QStringLiteral("What Scrivet couldn't read is kept in \u201c(.+)\u201d\\.$"))
                    .match(*notice);
            QVERIFY2(aside.hasMatch(), qPrintable(*notice));
            QVERIFY2((aside.captured(1) == file.path()) == !roomKept, qPrintable(*notice));
            QCOMPARE(bytesOf(aside.captured(1)), damaged);
            writePool()->waitForDone();
            copyAsKilled(storePath, folder, killed);
        }
        ScrivetApp next(startupSetup(killed, false));
        const std::optional<QString> notice = next.unsavedChangesNotice();
        QVERIFY(notice);
        QVERIFY2(notice->contains(QStringLiteral("back in \u201c%1\u201d.").arg(piece.title)), qPrintable(*notice));
        QCOMPARE(storedParagraphs(next.services()->sharedModelContext().path()),
                 (QStringList{keptParagraph, typedParagraph}));
    }

    // On a full disk with no room kept, a file read in part stays in its
    // place when no copy of what came back can take it, the only place that
    // keeps its text: after a save that fails again, or the quit's, the next
    // launch reads it again. A save that succeeds (after a failed one, or
    // the launch's own retried once the disk clears) puts it aside rather
    // than removing it, and the launch after reads nothing.
    void aFileReadInPartStaysWhenNoCopyTakesItsPlace_data()
    {
        QTest::addColumn<AfterTheLaunch>("after");
        QTest::newRow("a save fails again, then a kill") << AfterTheLaunch::aSaveFailsAgain;
        QTest::newRow("the quit's save fails too") << AfterTheLaunch::theQuitsSaveFails;
        QTest::newRow("a save succeeds") << AfterTheLaunch::aSaveSucceeds;
        QTest::newRow("the disk clears before the next save") << AfterTheLaunch::theDiskClears;
    }

    void aFileReadInPartStaysWhenNoCopyTakesItsPlace()
    {
        QFETCH(AfterTheLaunch, after);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QString folder = data(QStringLiteral("goes-back-") + tag);
        TypedPiece piece;
        const QString storePath = typeAndQuit(folder, piece);
        const UnsavedChangesFile file(storePath);
        const QByteArray damaged = leaveAFileToKeepAside(file, piece);
        QVERIFY(file.releaseRoom());
        const QString undecodable = QFileInfo(storePath).absolutePath() + QStringLiteral("/Undecodable");

        const QString killed = data(QStringLiteral("goes-back-killed-") + tag);
        {
            // The disk is full at the launch (the store opens, and the save
            // of what came back fails), until the test frees it.
            auto freed = std::make_shared<std::atomic<bool>>(false);
            const DiskThatFills disk([freed] { return !*freed; }, DiskThatFills::Index::hasRoom);
            auto sideFiles = std::make_shared<FillingDisk>();
            *sideFiles->full = true;
            ScrivetApp::Setup setup = startupSetup(folder, false);
            setup.sideFileWrites = sideFiles;
            ScrivetApp launch(std::move(setup));
            store::Context &context = launch.services()->sharedModelContext();
            QVERIFY(context.hasChanges());
            QCOMPARE(bytesOf(file.path()), damaged);
            if (after != AfterTheLaunch::theDiskClears) {
                QVERIFY(!context.save());
                writePool()->waitForDone();
                QCoreApplication::processEvents();
                QCOMPARE(bytesOf(file.path()), damaged);
            }
            if (after == AfterTheLaunch::aSaveFailsAgain)
                copyAsKilled(storePath, folder, killed);
            if (after == AfterTheLaunch::aSaveSucceeds || after == AfterTheLaunch::theDiskClears) {
                *freed = true;
                *sideFiles->full = false;
                QVERIFY(context.save());
                QVERIFY(!file.exists());
                const QStringList aside = QDir(undecodable).entryList(QDir::Files);
                QCOMPARE(aside.size(), 1);
                QCOMPARE(bytesOf(undecodable + u'/' + aside.first()), damaged);
                QCOMPARE(storedParagraphs(storePath), (QStringList{keptParagraph, typedParagraph}));
            }
        }
        if (after == AfterTheLaunch::aSaveSucceeds || after == AfterTheLaunch::theDiskClears) {
            // Told once: the launch after finds nothing to bring back.
            ScrivetApp again(startupSetup(folder, false));
            QCOMPARE(again.unsavedChangesNotice(), std::nullopt);
            QCOMPARE(storedParagraphs(storePath), (QStringList{keptParagraph, typedParagraph}));
            return;
        }
        if (after == AfterTheLaunch::theQuitsSaveFails) {
            QCOMPARE(bytesOf(file.path()), damaged);
            copyAsKilled(storePath, folder, killed);
        }
        ScrivetApp next(startupSetup(killed, false));
        const std::optional<QString> notice = next.unsavedChangesNotice();
        QVERIFY(notice);
        QVERIFY2(notice->contains(QStringLiteral("back in \u201c%1\u201d.").arg(piece.title)), qPrintable(*notice));
        QCOMPARE(storedParagraphs(next.services()->sharedModelContext().path()),
                 (QStringList{keptParagraph, typedParagraph}));
    }

    // A launch that brings back a file read in part leaves it where the next
    // launch reads it until a save or a copy holds what came back: a process
    // killed as the save begins, or once the file is linked aside (after the
    // save, or before the copy a failed save writes in its place), leaves it
    // there. The next launch brings it back, names it once where it keeps it
    // aside under the one name, and leaves nothing to the launch after.
    void aKilledLaunchLeavesAFileReadInPartToTheNext_data()
    {
        QTest::addColumn<StopAt>("stopAt");
        QTest::newRow("as the save begins") << StopAt::theSave;
        QTest::newRow("linked after the save") << StopAt::theLinkAfterTheSave;
        QTest::newRow("linked before a copy, the save failed") << StopAt::theLinkBeforeACopy;
    }

    void aKilledLaunchLeavesAFileReadInPartToTheNext()
    {
        QFETCH(StopAt, stopAt);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QString folder = data(QStringLiteral("killed-launch-") + tag);
        TypedPiece piece;
        const QString storePath = typeAndQuit(folder, piece);
        const QByteArray damaged = leaveAFileToKeepAside(UnsavedChangesFile(storePath), piece);
        const QString killed = data(QStringLiteral("killed-launch-copy-") + tag);
        bool stopped = false;
        const auto stop = [&] {
            if (!std::exchange(stopped, true))
                copyAsKilled(storePath, folder, killed);
        };
        {
            const DiskThatFills disk(
                [&] {
                    if (stopAt == StopAt::theSave)
                        stop();
                    return stopAt == StopAt::theLinkBeforeACopy;
                },
                DiskThatFills::Index::hasRoom);
            auto filling = std::make_shared<FillingDisk>();
            *filling->full = stopAt == StopAt::theLinkBeforeACopy;
            ScrivetApp::Setup setup = startupSetup(folder, false);
            setup.sideFileWrites = std::make_shared<StopAfterALink>(filling, [&] {
                if (stopAt != StopAt::theSave)
                    stop();
            });
            ScrivetApp launch(std::move(setup));
            QVERIFY(launch.services());
        }
        QVERIFY(stopped);
        {
            ScrivetApp next(startupSetup(killed, false));
            const std::optional<QString> notice = next.unsavedChangesNotice();
            QVERIFY(notice);
            const QString storeFolder = QFileInfo(next.services()->sharedModelContext().path()).absolutePath();
            const QDir undecodable(storeFolder + QStringLiteral("/Undecodable"));
            const QStringList aside = undecodable.entryList(QDir::Files);
            QCOMPARE(aside.size(), 1);
            QCOMPARE(bytesOf(undecodable.filePath(aside.first())), damaged);
            QCOMPARE(notice->count(QStringLiteral("Undecodable")), 1);
            QVERIFY2(notice->contains(QStringLiteral("\u201c%1\u201d").arg(undecodable.filePath(aside.first()))),
                     qPrintable(*notice));
            if (stopAt != StopAt::theLinkAfterTheSave)
                QVERIFY2(notice->contains(QStringLiteral("back in \u201c%1\u201d.").arg(piece.title)),
                         qPrintable(*notice));
            QCOMPARE(storedParagraphs(next.services()->sharedModelContext().path()),
                     (QStringList{keptParagraph, typedParagraph}));
            QVERIFY(!UnsavedChangesFile(next.services()->sharedModelContext().path()).exists());
        }
        ScrivetApp after(startupSetup(killed, false));
        QCOMPARE(after.unsavedChangesNotice(), std::nullopt);
    }

    // When the paragraph guard refused the editor's text and the last save
    // fails, the version made for the refused text is kept as it was made,
    // and the next launch brings it back and says it is kept as a version.
    // A file of an earlier build, which kept that version as its text, is
    // read as before. With the piece deleted meanwhile, the version's text
    // comes back in the new piece with the draft's.
    void aRefusedTextStandingAtTheQuitIsKept_data()
    {
        QTest::addColumn<bool>("earlierBuild");
        QTest::addColumn<bool>("pieceGone");
        QTest::newRow("kept as its record") << false << false;
        QTest::newRow("kept as its text by an earlier build") << true << false;
        QTest::newRow("kept as its record, the piece deleted meanwhile") << false << true;
    }

    void aRefusedTextStandingAtTheQuitIsKept()
    {
        QFETCH(bool, earlierBuild);
        QFETCH(bool, pieceGone);
        const QString folder = data(QStringLiteral("refused-") + QString::fromLatin1(QTest::currentDataTag()));
        const QString refused = QStringLiteral("A text the draft refused.\n\nIt is kept all the same.");
        TypedPiece piece;
        QUuid versionID;
        const QString storePath = quitWithTheStoreHeld(folder, piece, [&refused, &versionID](ScrivetApp &app) {
            WorkspaceStore &workspace = app.services()->workspace();
            // As the buffer's flush does when the guard still refuses: the
            // paragraphs are left, the text is kept as a version.
            workspace.setPendingEditFlush(WorkspaceStore::PendingEditFlush{
                &app, [&workspace, &refused, &versionID] {
                    versionID =
                        workspace
                            .mintDraftVersion(*workspace.activeProject(), refused, std::nullopt, std::nullopt, nullptr)
                            .id();
                }});
        });
        QVERIFY(!storePath.isEmpty());
        const UnsavedChangesFile file(storePath);
        if (earlierBuild)
            file.write({{piece.projectID, std::nullopt, refused, UnsavedChangesFile::versionText}});
        if (pieceGone)
            QVERIFY(PlainSql(storePath).exec(QStringLiteral("PRAGMA foreign_keys = ON; DELETE FROM Project")));

        ScrivetApp next(startupSetup(folder, false));
        const std::optional<QString> notice = next.unsavedChangesNotice();
        QVERIFY(notice);
        PlainSql sql(storePath);
        if (pieceGone) {
            QVERIFY2(notice->endsWith(QStringLiteral("The piece they belonged to is gone, so they are in a new piece, "
                                                     "\u201cYour last changes\u201d.")),
                     qPrintable(*notice));
            QCOMPARE(storedParagraphs(storePath), QStringList{keptParagraph} + text::splitIntoParagraphs(refused));
        } else {
            QVERIFY2(notice->contains(QStringLiteral("kept as a version of \u201c%1\u201d").arg(piece.title)),
                     qPrintable(*notice));
            QCOMPARE(sql.texts(QStringLiteral("SELECT body FROM Draft")), QStringList{refused});
        }
        if (!earlierBuild && !pieceGone)
            QCOMPARE(sql.texts(QStringLiteral("SELECT id FROM Draft")), QStringList{uuidText(versionID)});
        QVERIFY(!file.exists());
    }

    // A reading that lands while another program holds the store, on a new
    // version of the text read: the next launch brings the reading back on
    // that version, with its findings, and tells it back in its piece, also
    // when the writer typed on after the text read.
    void aReadingUnderAHeldStoreComesBackWithItsFindings_data()
    {
        QTest::addColumn<QString>("textRead");
        QTest::newRow("the draft's text") << typedText();
        QTest::newRow("an earlier text") << keptParagraph;
    }

    void aReadingUnderAHeldStoreComesBackWithItsFindings()
    {
        QFETCH(QString, textRead);
        const QString folder = data(QStringLiteral("reading-") + QString::fromLatin1(QTest::currentDataTag()));
        QString storePath;
        TypedPiece piece;
        QUuid readingID;
        QUuid versionID;
        {
            ScrivetApp app(startupSetup(folder, false));
            piece = typeIntoNewPiece(app);
            WorkspaceStore &workspace = app.services()->workspace();
            store::Context &context = workspace.modelContext();
            storePath = context.path();
            PlainSql other(storePath);
            QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
            CritiquePersistence::Reading reading;
            reading.aggregate.centralArgument = QStringLiteral("The boats left before dawn.");
            reading.aggregate.findingsClosed = true;
            reading.aggregate.findings = {{1, FindingCategory::tonal, 0, QStringLiteral("harbour"), QStringLiteral("s"),
                                           QStringLiteral("r"), QStringLiteral("d"), std::nullopt, std::nullopt}};
            reading.draftBody = textRead;
            reading.promptID = piece.promptID;
            reading.createdAt = app.clock().now();
            const CritiqueResultStore records(folder);
            try {
                CritiquePersistence::persist(reading, *workspace.activeProject(), context, records, app.clock());
                QFAIL("the reading was saved under a held store");
            } catch (const CritiquePersistError &error) {
                readingID = error.readingID().value_or(QUuid());
            }
            auto *pending = context.object<CritiqueResult>(readingID);
            QVERIFY(pending && pending->draft() && pending->draft()->isInserted());
            versionID = pending->draft()->id();
            QVERIFY(app.quit());
            QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        }
        ScrivetApp next(startupSetup(folder, false));
        const std::optional<QString> notice = next.unsavedChangesNotice();
        QVERIFY(notice);
        QVERIFY2(notice->endsWith(QStringLiteral("They are back in \u201c%1\u201d.").arg(piece.title)),
                 qPrintable(*notice));
        PlainSql sql(storePath);
        QCOMPARE(sql.texts(QStringLiteral("SELECT id || ' ' || body FROM Draft")),
                 QStringList{uuidText(versionID) + u' ' + textRead});
        QCOMPARE(sql.texts(QStringLiteral("SELECT id || ' ' || draft FROM CritiqueResult")),
                 QStringList{uuidText(readingID) + u' ' + uuidText(versionID)});
        QCOMPARE(sql.texts(QStringLiteral("SELECT critique FROM CritiqueFinding")), QStringList{uuidText(readingID)});
        QVERIFY(!UnsavedChangesFile(storePath).exists());
    }

    // A version the writer made under a held store, of a text the draft has
    // moved on from, comes back with its piece: it is the writer's, not text
    // the draft could not take.
    void aVersionTheWriterMadeComesBackWithItsPiece()
    {
        const QString folder = data(QStringLiteral("writers-version"));
        TypedPiece piece;
        const QString storePath = quitWithTheStoreHeld(folder, piece, [](ScrivetApp &app) {
            WorkspaceStore &workspace = app.services()->workspace();
            const std::optional<QUuid> promptID =
                workspace.activePrompt() ? std::optional(workspace.activePrompt()->id()) : std::nullopt;
            workspace.mintDraftVersion(*workspace.activeProject(), keptParagraph, promptID, MintTrigger::saveAsVersion,
                                       nullptr);
        });
        QVERIFY(!storePath.isEmpty());

        ScrivetApp next(startupSetup(folder, false));
        QCOMPARE(next.unsavedChangesNotice(),
                 std::optional(QStringLiteral("Scrivet couldn't save your last changes when it closed, so it kept "
                                              "them aside. They are back in \u201c%1\u201d.")
                                   .arg(piece.title)));
        QCOMPARE(PlainSql(storePath).texts(QStringLiteral("SELECT body FROM Draft")), QStringList{keptParagraph});
        QCOMPARE(storedParagraphs(storePath), (QStringList{keptParagraph, typedParagraph}));
    }

    // Under a held store, every change a quit could not save comes back at
    // the next launch, each in one transaction: a new title, a piece moved
    // to the Trash, a piece deleted for good (named as done), a new piece
    // with its seed line and no text yet, and the margin's exchange with a
    // long reply. A change whose piece the other
    // program deleted meanwhile is told as lost; the rest come back all the
    // same.
    void aQuitKeepsEveryChange_data()
    {
        QTest::addColumn<bool>("deletedMeanwhile");
        QTest::newRow("the store as the quit left it") << false;
        QTest::newRow("a piece deleted meanwhile") << true;
    }

    void aQuitKeepsEveryChange()
    {
        QFETCH(bool, deletedMeanwhile);
        const QString folder = data(QStringLiteral("every-") + QString::fromLatin1(QTest::currentDataTag()));
        const QString seed = QStringLiteral("A lighthouse keeper who cannot swim.");
        const QString reply = QStringLiteral("Consider the tide. ").repeated(50'000);
        QString storePath;
        QUuid seedID;
        {
            ScrivetApp app(startupSetup(folder, false));
            TypedPiece piece = typeIntoNewPiece(app);
            WorkspaceStore &workspace = app.services()->workspace();
            store::Context &context = workspace.modelContext();
            Project &gull = newPiece(workspace, QStringLiteral("Gull"));
            Project &tern = newPiece(workspace, QStringLiteral("Tern"));
            workspace.moveProjectToTrash(tern);
            QVERIFY(context.save());
            storePath = context.path();
            PlainSql other(storePath);
            QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
            Project &harbour = *context.object<Project>(piece.projectID);
            workspace.renameProject(harbour, QStringLiteral("Harbour at dawn"));
            for (const auto &[speaker, text] : {std::pair(QStringLiteral("writer"), QStringLiteral("Why the boats?")),
                                                std::pair(QStringLiteral("mentor"), reply)}) {
                auto *turn = context.insert(std::make_unique<CompositionTurn>(speaker, text, 0, piece.promptID,
                                                                              std::nullopt, false, app.clock()));
                turn->project.set(&harbour);
            }
            workspace.moveProjectToTrash(gull);
            workspace.deleteProjectPermanently(tern);
            seedID = workspace.startProject(seed, std::nullopt, std::nullopt, Phase::discovery).id();
            QVERIFY(app.quit());
            QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        }
        if (deletedMeanwhile)
            QVERIFY(PlainSql(storePath).exec(QStringLiteral("PRAGMA foreign_keys = ON; DELETE FROM Project WHERE "
                                                            "title = 'Harbour'")));

        ScrivetApp next(startupSetup(folder, false));
        const std::optional<QString> notice = next.unsavedChangesNotice();
        QVERIFY(notice);
        PlainSql sql(storePath);
        QCOMPARE(sql.texts(QStringLiteral("SELECT seedText FROM Project WHERE id = '%1'").arg(uuidText(seedID))),
                 QStringList{seed});
        QCOMPARE(sql.texts(QStringLiteral("SELECT title FROM Project WHERE deletedAt IS NOT NULL")),
                 QStringList{QStringLiteral("Gull")});
        QVERIFY2(notice->contains(QStringLiteral("\u201cTern\u201d is removed for good.")), qPrintable(*notice));
        const QStringList turns =
            sql.texts(QStringLiteral("SELECT text FROM CompositionTurn ORDER BY speakerRaw DESC"));
        if (deletedMeanwhile) {
            QVERIFY2(notice->contains(QStringLiteral("3 changes couldn't be brought back")), qPrintable(*notice));
            QVERIFY(turns.isEmpty());
            QCOMPARE(storedParagraphs(storePath), QStringList());
        } else {
            QCOMPARE(turns, (QStringList{QStringLiteral("Why the boats?"), reply}));
            QCOMPARE(sql.texts(QStringLiteral("SELECT title FROM Project WHERE title LIKE 'Harbour%'")),
                     QStringList{QStringLiteral("Harbour at dawn")});
            QVERIFY2(notice->contains(QStringLiteral("\u201cHarbour at dawn\u201d")), qPrintable(*notice));
            QVERIFY2(!notice->contains(QStringLiteral("couldn't be brought back")), qPrintable(*notice));
            QCOMPARE(storedParagraphs(storePath), (QStringList{keptParagraph, typedParagraph}));
        }
        QVERIFY(!UnsavedChangesFile(storePath).exists());
        // Told once: the next launch finds nothing more to bring back.
        ScrivetApp again(startupSetup(folder, false));
        QCOMPARE(again.unsavedChangesNotice(), std::nullopt);
    }

    // A new version made under a held store raises its piece's count of the
    // versions it gave. With that piece gone at the next launch (deleted
    // meanwhile, or purged from the Trash), the version's text comes back
    // in a new piece, and the count, which went with the piece, is not told
    // as a change lost.
    void aGonePiecesVersionCountIsNoLostChange_data()
    {
        QTest::addColumn<bool>("purged");
        QTest::newRow("the piece deleted meanwhile") << false;
        QTest::newRow("the piece purged from the Trash") << true;
    }

    void aGonePiecesVersionCountIsNoLostChange()
    {
        QFETCH(bool, purged);
        const QString folder = data(QStringLiteral("count-") + QString::fromLatin1(QTest::currentDataTag()));
        const QString version = QStringLiteral("The gull came back alone.");
        QString storePath;
        {
            ScrivetApp app(startupSetup(folder, false));
            WorkspaceStore &workspace = app.services()->workspace();
            store::Context &context = workspace.modelContext();
            Project &gull = newPiece(workspace, QStringLiteral("Gull"));
            if (purged)
                gull.deletedAt.set(app.clock().now().addDays(-31));
            QVERIFY(context.save());
            storePath = context.path();
            PlainSql other(storePath);
            QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
            workspace.mintDraftVersion(gull, version, std::nullopt, std::nullopt, nullptr);
            QVERIFY(app.quit());
            QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        }
        const store::PendingRecords kept =
            store::PendingRecords::fromJson(UnsavedChangesFile(storePath).readContents().extra);
        QVERIFY(std::ranges::any_of(kept.rows, [](const store::PendingRecords::Row &row) {
            return row.entity == QStringLiteral("Project") && row.columns.size() == 1 &&
                row.columns.first().first == QStringLiteral("draftVersionHighWater");
        }));
        if (!purged)
            QVERIFY(PlainSql(storePath).exec(QStringLiteral("PRAGMA foreign_keys = ON; DELETE FROM Project")));

        ScrivetApp next(startupSetup(folder, false));
        next.runLaunchTask();
        QCOMPARE(next.unsavedChangesNotice(),
                 std::optional(QStringLiteral("Scrivet couldn't save your last changes when it closed, so it kept "
                                              "them aside. The piece they belonged to is gone, so they are in a new "
                                              "piece, \u201cYour last changes\u201d.")));
        QCOMPARE(PlainSql(storePath).texts(QStringLiteral("SELECT title FROM Project")),
                 QStringList{QStringLiteral("Your last changes")});
        QCOMPARE(storedParagraphs(storePath), QStringList{version});
    }

    // What a quit under a held store deleted for good is deleted at the next
    // launch and told: a piece by its title, with what went with it, another
    // record (a version of a piece still there) by the sentence for those,
    // and both when both were deleted. The text of a piece deleted for good
    // goes with it: neither a copy kept before the deletion nor a file that
    // holds both brings it back.
    void whatWasDeletedForGoodIsTold_data()
    {
        QTest::addColumn<bool>("pieceDeleted");
        QTest::addColumn<bool>("versionDeleted");
        QTest::addColumn<GullText>("gullText");
        QTest::addColumn<QString>("told");
        const QString piece = QStringLiteral("\u201cGull\u201d is removed for good.");
        const QString other = QStringLiteral("What you deleted is removed for good.");
        QTest::newRow("a piece") << true << false << GullText::none << piece;
        QTest::newRow("a version of another piece") << false << true << GullText::none << other;
        QTest::newRow("a piece and a version of another") << true << true << GullText::none << piece + u' ' + other;
        QTest::newRow("a piece typed in under the hold") << true << false << GullText::typedUnderTheHold << piece;
        QTest::newRow("a piece whose text the file keeps") << true << false << GullText::inTheFile << piece;
    }

    void whatWasDeletedForGoodIsTold()
    {
        QFETCH(bool, pieceDeleted);
        QFETCH(bool, versionDeleted);
        QFETCH(GullText, gullText);
        QFETCH(QString, told);
        const QString folder = data(QStringLiteral("deleted-") + QString::fromLatin1(QTest::currentDataTag()));
        const QString gullTyped = QStringLiteral("The gull flew inland.");
        QString storePath;
        QUuid gullID;
        {
            ScrivetApp app(startupSetup(folder, false));
            WorkspaceStore &workspace = app.services()->workspace();
            store::Context &context = workspace.modelContext();
            Project &harbour = newPiece(workspace, QStringLiteral("Harbour"));
            Draft &harbourVersion = workspace.mintDraftVersion(harbour, QStringLiteral("The harbour at dawn."),
                                                               std::nullopt, std::nullopt, nullptr);
            Project &gull = newPiece(workspace, QStringLiteral("Gull"));
            workspace.mintDraftVersion(gull, QStringLiteral("The gull came back alone."), std::nullopt, std::nullopt,
                                       nullptr);
            QVERIFY(context.save());
            storePath = context.path();
            gullID = gull.id();
            PlainSql other(storePath);
            QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
            if (gullText == GullText::typedUnderTheHold) {
                // A failed save keeps the text beside the store before the
                // piece is deleted.
                context.insert(std::make_unique<Paragraph>(gullTyped, 0, app.clock()))->project.set(&gull);
                QVERIFY(!context.save());
                const UnsavedChangesFile file(storePath);
                QTRY_VERIFY(file.exists() && !file.read().isEmpty() && file.read().first().projectID == gullID);
                writePool()->waitForDone();
            }
            if (pieceDeleted)
                workspace.deleteProjectPermanently(gull);
            if (versionDeleted)
                workspace.deleteDraftPermanently(harbourVersion);
            QVERIFY(app.quit());
            QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        }
        const UnsavedChangesFile file(storePath);
        const KeptChangesFile::Contents contents = file.readContents();
        QVERIFY(
            std::ranges::none_of(contents.entries, [&gullID](const auto &entry) { return entry.projectID == gullID; }));
        if (gullText == GullText::inTheFile)
            file.write(contents.entries + QList<UnsavedChangesFile::Entry>{{gullID, std::nullopt, gullTyped}},
                       store::PendingRecords::fromJson(contents.extra).toJson(),
                       contents.takenAt.value_or(QDateTime()));

        ScrivetApp next(startupSetup(folder, false));
        QCOMPARE(next.unsavedChangesNotice(),
                 std::optional(QStringLiteral("Scrivet couldn't save your last changes when it closed, so it kept "
                                              "them aside. ") +
                               told));
        PlainSql sql(storePath);
        QCOMPARE(sql.texts(QStringLiteral("SELECT title FROM Project ORDER BY title")),
                 pieceDeleted ? QStringList{QStringLiteral("Harbour")}
                              : (QStringList{QStringLiteral("Gull"), QStringLiteral("Harbour")}));
        QStringList versions;
        if (!pieceDeleted)
            versions.append(QStringLiteral("The gull came back alone."));
        if (!versionDeleted)
            versions.append(QStringLiteral("The harbour at dawn."));
        QCOMPARE(sql.texts(QStringLiteral("SELECT body FROM Draft ORDER BY body")), versions);
    }

    // A file holding a change that cannot be read: the rest comes back, that
    // change changes nothing and is named as damaged rather than gone, and
    // the file is kept aside. A paragraph's record is such a change, as the
    // file keeps paragraphs only as their piece's text.
    void aDamagedChangeIsKeptAside_data()
    {
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<QStringList>("turns");
        const QStringList turn{QStringLiteral("Why the boats?")};
        QTest::newRow("an owner that is not an id") << Damage::ownerNotAnId << QStringList();
        QTest::newRow("a record of an unknown type") << Damage::unknownType << QStringList();
        QTest::newRow("a paragraph of no piece") << Damage::paragraphOfNoPiece << turn;
        QTest::newRow("a paragraph of another piece") << Damage::paragraphOfAnotherPiece << turn;
        QTest::newRow("a paragraph deleted") << Damage::paragraphDeleted << turn;
    }

    void aDamagedChangeIsKeptAside()
    {
        QFETCH(Damage, damage);
        QFETCH(QStringList, turns);
        const QString folder = data(QStringLiteral("damaged-") + QString::fromLatin1(QTest::currentDataTag()));
        TypedPiece piece;
        QUuid ternID;
        const QString storePath = quitWithTheStoreHeld(folder, piece, [&ternID](ScrivetApp &app) {
            WorkspaceStore &workspace = app.services()->workspace();
            store::Context &context = workspace.modelContext();
            ternID = context
                         .insert(std::make_unique<Project>(QStringLiteral("Tern"), QString(), std::nullopt,
                                                           std::nullopt, Phase::composition, app.clock()))
                         ->id();
            QVERIFY(context.save());
            auto *turn = context.insert(
                std::make_unique<CompositionTurn>(QStringLiteral("writer"), QStringLiteral("Why the boats?"), 0,
                                                  std::nullopt, std::nullopt, false, app.clock()));
            turn->project.set(workspace.activeProject());
        });
        QVERIFY(!storePath.isEmpty());
        const UnsavedChangesFile file(storePath);
        const KeptChangesFile::Contents contents = file.readContents();
        store::PendingRecords changes = store::PendingRecords::fromJson(contents.extra);
        const auto turn =
            std::ranges::find(changes.rows, QStringLiteral("CompositionTurn"), &store::PendingRecords::Row::entity);
        QVERIFY(turn != changes.rows.end());
        const QString paragraph = QStringLiteral("Paragraph");
        switch (damage) {
        case Damage::ownerNotAnId: turn->columns.append({QStringLiteral("project"), QStringLiteral("harbour")}); break;
        case Damage::unknownType: turn->entity = QStringLiteral("Turn"); break;
        case Damage::paragraphOfNoPiece:
            changes.rows.append({paragraph, piece.keptParagraphID, false, {{QStringLiteral("project"), QVariant()}}});
            break;
        case Damage::paragraphOfAnotherPiece:
            changes.rows.append(
                {paragraph, piece.keptParagraphID, false, {{QStringLiteral("project"), uuidText(ternID)}}});
            break;
        case Damage::paragraphDeleted: changes.deletions.append({paragraph, piece.keptParagraphID}); break;
        }
        file.write(contents.entries, changes.toJson());

        ScrivetApp next(startupSetup(folder, false));
        const std::optional<QString> notice = next.unsavedChangesNotice();
        QVERIFY(notice);
        QVERIFY2(
            notice->contains(QStringLiteral("They are back in \u201c%1\u201d. One change couldn't be brought back, "
                                            "as the file that kept it is damaged. What Scrivet couldn't read is "
                                            "kept in \u201c%2/Undecodable/unsaved-text-")
                                 .arg(piece.title, QFileInfo(storePath).absolutePath())),
            qPrintable(*notice));
        QCOMPARE(PlainSql(storePath).texts(QStringLiteral("SELECT text FROM CompositionTurn")), turns);
        QCOMPARE(storedParagraphs(storePath), (QStringList{keptParagraph, typedParagraph}));
        QCOMPARE(
            PlainSql(storePath).texts(
                QStringLiteral("SELECT project FROM Paragraph WHERE id = '%1'").arg(uuidText(piece.keptParagraphID))),
            QStringList{uuidText(piece.projectID)});
        QVERIFY(!file.exists());
        QCOMPARE(
            QDir(QFileInfo(storePath).absolutePath() + QStringLiteral("/Undecodable")).entryList(QDir::Files).size(),
            1);
    }

    // While saves fail, what is unsaved is kept beside the store at once and
    // again at each failed save, and goes once a save succeeds: a process
    // killed during the hold loses nothing the next launch cannot bring back.
    void aFailedSaveKeepsTheChangesAtOnce()
    {
        const QString folder = data(QStringLiteral("kept-at-once"));
        auto disk = std::make_shared<CompletedRecoveryWrites>();
        ScrivetApp::Setup setup = startupSetup(folder, false);
        setup.sideFileWrites = disk;
        ScrivetApp app(std::move(setup));
        const TypedPiece piece = typeIntoNewPiece(app);
        WorkspaceStore &workspace = app.services()->workspace();
        workspace.setPendingEditFlush(std::nullopt);
        store::Context &context = workspace.modelContext();
        const UnsavedChangesFile file(context.path());
        auto other = std::make_unique<PlainSql>(context.path());
        QVERIFY(other->exec(QStringLiteral("BEGIN IMMEDIATE")));
        const QString more = QStringLiteral("The gulls knew first.");
        int order = 1;
        for (const QString &text : {typedParagraph, more}) {
            auto *paragraph = context.insert(std::make_unique<Paragraph>(text, order++, app.clock()));
            paragraph->promptID.set(piece.promptID);
            paragraph->project.set(context.object<Project>(piece.projectID));
            QVERIFY(!context.save());
            // The file is read once the copy of this save is in its place.
            QVERIFY(QTest::qWaitFor([&] { return disk->completed == order - 1; }, 30'000));
            QVERIFY(file.exists());
            QCOMPARE(file.read().size(), 1);
            QVERIFY(file.read().first().text.endsWith(text));
        }

        // The folder is copied file by file: a write still renaming its
        // file would leave the copy with neither.
        writePool()->waitForDone();
        const QString killed = data(QStringLiteral("kept-at-once-killed"));
        copyAsKilled(context.path(), folder, killed);
        {
            ScrivetApp next(startupSetup(killed, false));
            QVERIFY(next.unsavedChangesNotice());
            QCOMPARE(storedParagraphs(next.services()->sharedModelContext().path()),
                     (QStringList{keptParagraph, typedParagraph, more}));
        }

        other.reset();
        QVERIFY(context.save());
        QTRY_VERIFY(!file.exists());
    }

    // A file that outlived a save after it (a process killed before the file
    // went, a removal that failed) is older than the store. The piece saved
    // since keeps its draft, the file's text is kept as a version of it where
    // the draft does not hold it, and a record changed again since keeps its
    // values; a record the store holds as the file does (but for the time it
    // changed) is no change lost. The writer is told what happened, and
    // nothing when nothing was lost. An earlier build's file, which does not
    // say when it was written, is brought back as before.
    void aFileOlderThanTheStoreBringsNothingBackOverIt_data()
    {
        QTest::addColumn<SavedSince>("savedSince");
        QTest::addColumn<bool>("earlierBuild");
        QTest::newRow("the draft saved since, holding the text") << SavedSince::moreText << false;
        QTest::newRow("the draft saved since, the text changed") << SavedSince::changedText << false;
        QTest::newRow("the piece renamed again since") << SavedSince::title << false;
        QTest::newRow("an earlier build's file") << SavedSince::moreText << true;
    }

    void aFileOlderThanTheStoreBringsNothingBackOverIt()
    {
        QFETCH(SavedSince, savedSince);
        QFETCH(bool, earlierBuild);
        const QString folder = data(QStringLiteral("older-") + QString::fromLatin1(QTest::currentDataTag()));
        const QString later = QStringLiteral("The boats came back at dusk.");
        const QString stopped =
            QStringLiteral("Scrivet closed before it could remove the copy it kept of changes it couldn't save at the "
                           "time. ");
        ScrivetApp::Setup setup = startupSetup(folder, false);
        auto *clock = static_cast<ManualClock *>(setup.clock.get());
        ScrivetApp app(std::move(setup));
        const TypedPiece piece = typeIntoNewPiece(app);
        WorkspaceStore &workspace = app.services()->workspace();
        workspace.setPendingEditFlush(std::nullopt);
        store::Context &context = workspace.modelContext();
        Project &harbour = *context.object<Project>(piece.projectID);
        const UnsavedChangesFile file(context.path());

        auto other = std::make_unique<PlainSql>(context.path());
        QVERIFY(other->exec(QStringLiteral("BEGIN IMMEDIATE")));
        typeParagraph(app, piece, typedParagraph, 1);
        workspace.renameProject(harbour, QStringLiteral("Harbour at dawn"));
        QVERIFY(!context.save());
        QTRY_VERIFY(file.exists());
        writePool()->waitForDone();
        QByteArray kept = bytesOf(file.path());
        // The hold ends; the writer goes on and the next save succeeds.
        other.reset();
        clock->advance(60'000);
        switch (savedSince) {
        case SavedSince::moreText: typeParagraph(app, piece, later, 2); break;
        case SavedSince::changedText:
            for (Paragraph *paragraph : harbour.paragraphs()) {
                if (paragraph->content() == typedParagraph)
                    paragraph->content.set(later);
            }
            harbour.updatedAt.set(app.clock().now());
            break;
        case SavedSince::title: workspace.renameProject(harbour, QStringLiteral("Harbour at dusk")); break;
        }
        QVERIFY(context.save());
        QVERIFY(!file.exists());

        // As a process killed before the file went leaves it.
        if (earlierBuild) {
            // Its JSON alone, without the copy's header.
            QJsonObject object = QJsonDocument::fromJson(kept.mid(kept.indexOf('{'))).object();
            QVERIFY(object.contains(UnsavedChangesFile::timeMember));
            object.remove(UnsavedChangesFile::timeMember);
            kept = QJsonDocument(object).toJson();
        }
        putBytes(file.path(), kept);
        const QString killed = data(QStringLiteral("older-killed-") + QString::fromLatin1(QTest::currentDataTag()));
        copyAsKilled(context.path(), folder, killed);
        ScrivetApp next(startupSetup(killed, false));
        const QString storePath = next.services()->sharedModelContext().path();
        const std::optional<QString> notice = next.unsavedChangesNotice();
        PlainSql sql(storePath);
        if (earlierBuild) {
            QVERIFY(notice);
            QVERIFY2(notice->contains(QStringLiteral("back in \u201cHarbour at dawn\u201d.")), qPrintable(*notice));
            QCOMPARE(storedParagraphs(storePath), (QStringList{keptParagraph, typedParagraph}));
        } else if (savedSince == SavedSince::title) {
            QCOMPARE(notice,
                     std::optional(stopped +
                                   QStringLiteral("One change wasn't brought back, as a newer one "
                                                  "was saved since.")));
            QCOMPARE(sql.texts(QStringLiteral("SELECT title FROM Project")),
                     QStringList{QStringLiteral("Harbour at dusk")});
            QCOMPARE(storedParagraphs(storePath), (QStringList{keptParagraph, typedParagraph}));
            QCOMPARE(sql.texts(QStringLiteral("SELECT body FROM Draft")), QStringList());
        } else if (savedSince == SavedSince::changedText) {
            QCOMPARE(notice,
                     std::optional(stopped +
                                   QStringLiteral("Text older than what was saved since is kept as "
                                                  "a version of \u201cHarbour at dawn\u201d.")));
            QCOMPARE(storedParagraphs(storePath), (QStringList{keptParagraph, later}));
            QCOMPARE(sql.texts(QStringLiteral("SELECT body FROM Draft")), QStringList{typedText()});
        } else {
            QCOMPARE(notice, std::nullopt);
            QCOMPARE(storedParagraphs(storePath), (QStringList{keptParagraph, typedParagraph, later}));
            QCOMPARE(sql.texts(QStringLiteral("SELECT body FROM Draft")), QStringList());
        }
        QVERIFY(!UnsavedChangesFile(storePath).exists());
    }

    // A text older than what its piece saved since is kept as a version, and
    // told, only where the draft lost some of it: where each of its
    // paragraphs starts the draft's paragraph in the same place (or the draft
    // holds them all), the writer only typed on, and nothing is said or kept.
    void anOlderTextIsKeptWhereTheDraftLostSomeOfIt_data()
    {
        QTest::addColumn<QString>("older");
        QTest::addColumn<QStringList>("draft");
        QTest::addColumn<bool>("keptAsVersion");
        const QString harbour = QStringLiteral("The harbour was quiet.");
        const QString boats = QStringLiteral("Nobody had seen the boats leave.");
        const QString gulls = QStringLiteral("Gulls circled.");
        QTest::newRow("the last paragraph typed on")
            << harbour + QStringLiteral("\n\nNobody had se") << QStringList{harbour, boats} << false;
        QTest::newRow("every paragraph typed on")
            << QStringLiteral("The harbour\n\nNobody") << QStringList{harbour, boats} << false;
        QTest::newRow("typed on, and paragraphs added after it")
            << harbour + QStringLiteral("\n\nNobody had") << QStringList{harbour, boats, gulls} << false;
        QTest::newRow("typed on, the older text's blanks around its paragraphs")
            << QStringLiteral("  The harbour was \n\n\n\n\tNobody had  \n") << QStringList{harbour, boats} << false;
        QTest::newRow("the draft holds every paragraph, moved")
            << boats + QStringLiteral("\n\n") + harbour << QStringList{harbour, boats} << false;
        QTest::newRow("an empty older text") << QString() << QStringList{harbour} << false;
        QTest::newRow("a paragraph changed") << QStringLiteral("The harbour was loud.") << QStringList{harbour} << true;
        QTest::newRow("a paragraph typed into before its end")
            << QStringLiteral("Nobody saw the boats leave.") << QStringList{boats} << true;
        QTest::newRow("an older paragraph the draft dropped")
            << harbour + QStringLiteral("\n\n") + gulls << QStringList{harbour} << true;
        QTest::newRow("typed on, and a paragraph dropped")
            << harbour + QStringLiteral("\n\n") + gulls + QStringLiteral("\n\nNobody") << QStringList{harbour, boats}
            << true;
        QTest::newRow("each paragraph starts another paragraph of the draft")
            << QStringLiteral("Nobody had\n\nThe harbour") << QStringList{harbour, boats} << true;
        QTest::newRow("a paragraph joined to the one before it")
            << harbour + QStringLiteral("\n\nNobody") << QStringList{harbour + u' ' + boats} << true;
    }

    void anOlderTextIsKeptWhereTheDraftLostSomeOfIt()
    {
        QFETCH(QString, older);
        QFETCH(QStringList, draft);
        QFETCH(bool, keptAsVersion);
        ScrivetApp::Setup setup = startupSetup(data(QStringLiteral("typed-on-") + QTest::currentDataTag()), false);
        auto *clock = static_cast<ManualClock *>(setup.clock.get());
        ScrivetApp app(std::move(setup));
        WorkspaceStore &workspace = app.services()->workspace();
        store::Context &context = workspace.modelContext();
        Project &piece = newPiece(workspace, QStringLiteral("Harbour"));
        const std::optional<QUuid> promptID =
            workspace.activePrompt() ? std::optional(workspace.activePrompt()->id()) : std::nullopt;
        QVERIFY(context.save());
        // The file outlived the save that came after it.
        const UnsavedChangesFile file(context.path());
        file.write({{piece.id(), promptID, older}}, Json(), clock->now());
        clock->advance(60'000);
        for (qsizetype i = 0; i < draft.size(); ++i) {
            auto *paragraph = context.insert(std::make_unique<Paragraph>(draft.at(i), i, app.clock()));
            paragraph->promptID.set(promptID);
            paragraph->project.set(&piece);
        }
        piece.updatedAt.set(clock->now());
        QVERIFY(context.save());

        const std::optional<QString> notice = UnsavedChangesRecovery::restore(workspace, file);
        QStringList versions;
        for (const Draft *version : piece.liveDrafts())
            versions.append(version->body());
        if (keptAsVersion) {
            QCOMPARE(notice,
                     std::optional(QStringLiteral("Scrivet closed before it could remove the copy it kept of changes "
                                                  "it couldn't save at the time. Text older than what was saved "
                                                  "since is kept as a version of \u201cHarbour\u201d.")));
            QCOMPARE(versions, QStringList{older});
        } else {
            QCOMPARE(notice, std::nullopt);
            QCOMPARE(versions, QStringList());
        }
        QCOMPARE(storedParagraphs(context.path()), draft);
        QVERIFY(!file.exists());
    }

    // A save that succeeds while the file is being written does not wait
    // for that write: the file goes at once, and the write, come too late,
    // removes what it put there.
    void theFileGoesWithoutWaitingForTheWriteUnderWay()
    {
        auto disk = std::make_shared<HeldRecoveryWrite>();
        ScrivetApp::Setup setup = startupSetup(data(QStringLiteral("removed-during-write")), false);
        setup.sideFileWrites = disk;
        ScrivetApp app(std::move(setup));
        const TypedPiece piece = typeIntoNewPiece(app);
        WorkspaceStore &workspace = app.services()->workspace();
        workspace.setPendingEditFlush(std::nullopt);
        store::Context &context = workspace.modelContext();
        const UnsavedChangesFile file(context.path());
        file.write({{QUuid::createUuid(), std::nullopt, QStringLiteral("An earlier launch's text.")}});

        auto other = std::make_unique<PlainSql>(context.path());
        QVERIFY(other->exec(QStringLiteral("BEGIN IMMEDIATE")));
        typeParagraph(app, piece, typedParagraph, 1);
        QVERIFY(!context.save());
        QCOMPARE(disk->begun().wait_for(30s), std::future_status::ready);
        other.reset();
        QVERIFY(context.save());
        const bool endedBeforeTheSaveReturned = disk->ended();
        QVERIFY(!file.exists());
        disk->release();
        writePool()->waitForDone();
        QVERIFY(!endedBeforeTheSaveReturned);
        QVERIFY(!file.exists());
    }

    // The entries an earlier launch left are read once and kept through
    // every write after, also when the file went meanwhile.
    void anEarlierLaunchsEntriesStayThroughEveryWrite()
    {
        ScrivetApp app(startupSetup(data(QStringLiteral("earlier-entries")), false));
        const TypedPiece piece = typeIntoNewPiece(app);
        WorkspaceStore &workspace = app.services()->workspace();
        workspace.setPendingEditFlush(std::nullopt);
        store::Context &context = workspace.modelContext();
        const UnsavedChangesFile file(context.path());
        const UnsavedChangesFile::Entry earlier{QUuid::createUuid(), std::nullopt, QStringLiteral("An earlier text."),
                                                UnsavedChangesFile::newPieceText};
        file.write({earlier});

        PlainSql other(context.path());
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        const QString more = QStringLiteral("The gulls knew first.");
        int order = 1;
        for (const QString &text : {typedParagraph, more}) {
            typeParagraph(app, piece, text, order++);
            QVERIFY(!context.save());
            QTRY_VERIFY(file.exists() && file.read().size() == 2 && file.read().last().text.endsWith(text));
            QCOMPARE(file.read().first(), earlier);
            // Another program takes the file away, once the write has put
            // it in its place.
            writePool()->waitForDone();
            QVERIFY(QFile::remove(file.path()));
        }
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
    }

    // The text stays in the file until the launch that brought it back has
    // saved it: the store still held at that launch, the file goes with the
    // first save that succeeds.
    void theFileStaysUntilTheTextIsSaved()
    {
        ScrivetApp app(startupSetup(data(QStringLiteral("held-at-launch")), false));
        const TypedPiece piece = typeIntoNewPiece(app);
        WorkspaceStore &workspace = app.services()->workspace();
        workspace.setPendingEditFlush(std::nullopt);
        store::Context &context = workspace.modelContext();
        const UnsavedChangesFile file(context.path());
        file.write({{piece.projectID, piece.promptID, typedText()}});
        auto other = std::make_unique<PlainSql>(context.path());
        QVERIFY(other->exec(QStringLiteral("BEGIN IMMEDIATE")));

        QVERIFY(UnsavedChangesRecovery::restore(workspace, file));
        QVERIFY(file.exists());
        other.reset();
        QVERIFY(context.save());
        QVERIFY(!file.exists());
        QCOMPARE(storedParagraphs(context.path()), (QStringList{keptParagraph, typedParagraph}));
    }

    // While another program holds the store for a moment, the quit's last
    // save waits for it rather than failing at once.
    void theLastSaveWaitsForALockThatEnds()
    {
        ScrivetApp::Setup setup = startupSetup(data(QStringLiteral("wait")), false);
        setup.lastSaveWaitAtQuit = 60s;
        ScrivetApp app(std::move(setup));
        typeIntoNewPiece(app);
        const QString path = app.services()->sharedModelContext().path();
        std::promise<void> locked;
        std::promise<void> release;
        std::thread other([&] {
            PlainSql sql(path);
            sql.exec(QStringLiteral("BEGIN IMMEDIATE"));
            locked.set_value();
            release.get_future().wait();
            // The other program finishes its own write a little later.
            std::this_thread::sleep_for(200ms);
            sql.exec(QStringLiteral("ROLLBACK"));
        });
        locked.get_future().wait();
        connect(&app, &ScrivetApp::quitting, this, [&release] { release.set_value(); });
        const bool lastSaveFailed = app.quit();
        other.join();
        QVERIFY(!lastSaveFailed);
        QVERIFY(!UnsavedChangesFile(path).exists());
        QCOMPARE(storedParagraphs(path), (QStringList{keptParagraph, typedParagraph}));
    }

    // The launch tells the writer over the main window, before anything else.
    void theLaunchTellsTheWriter()
    {
        const QString folder = data(QStringLiteral("told"));
        TypedPiece piece;
        QVERIFY(!quitWithTheStoreHeld(folder, piece).isEmpty());
        ScrivetApp next(startupSetup(folder, false));
        AppWindows windows(next);
        windows.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow()));
        QTRY_VERIFY(windows.unsavedChangesNotice() && windows.unsavedChangesNotice()->isVisible());
        QDialog *notice = windows.unsavedChangesNotice();
        screenshot(notice, QStringLiteral("app-unsaved-text-notice"));
        auto *ok = notice->findChild<QAbstractButton *>(QStringLiteral("ok"));
        QVERIFY(ok);
        ok->click();
        QTRY_VERIFY(!windows.unsavedChangesNotice());
    }
};

QTEST_MAIN(TestUnsavedChangesRecovery)
#include "tst_unsaved_changes_recovery.moc"
