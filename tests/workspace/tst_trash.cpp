/*
 * Tests what the Trash does to pieces and drafts: its setting, the days left, purging, emptying,
 * deleting for good and restoring. Most tests build records through the fixture, reopen the store
 * so that they work on saved rows, act through the workspace, and then look at the context, at the
 * row counts in the file or at the side files. Reopening replaces the objects, so ids are kept
 * across it or the pointer is fetched again. Some tests hold the file's write lock from a second
 * connection to make a save fail, then release it and save again.
 */
#include "WorkspaceFixture.h"
#include "app/TranscriptStore.h"
#include "model/conversation/InterviewTurn.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Tag.h"
#include "workspace/BooleanPreference.h"
#include "workspace/PieceModelWork.h"
#include "workspace/WorkspaceTrash.h"

#include <QDir>
#include <QPromise>
#include <QSignalSpy>
#include <sqlite3.h>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// Rows of a table in the store file, read with a connection of its own.
qint64 rowCount(const QString &path, const QString &table)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    // A table name cannot be bound as a parameter, so it is placed in the text as a quoted
    // identifier.
    const QByteArray sql = QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table).toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
    // A failed open or prepare leaves the statement null, and stepping a null statement does not
    // yield a row. The result is then -1, which a test can tell from the 0 of an empty table.
    const qint64 count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    // The statement has to go first, because sqlite3_close refuses to close a connection that
    // still has one and would leave it open.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
}

// A running piece of model work the test can look at.
QFuture<void> runningWork(std::vector<std::shared_ptr<QPromise<void>>> &promises)
{
    // The caller's vector keeps the promise alive. A QPromise destroyed before it has finished
    // cancels its future, so without the vector the work would look cancelled before the test had
    // done anything.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    promises.push_back(promise);
    return promise->future();
}

} // namespace

class TestTrash : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkspaceFixture> m_fixture;

    WorkspaceStore &workspace() { return m_fixture->workspace(); }

    // A piece that owns a record of most kinds, each with a row of its own.
    Project *ownedPiece(const QString &title)
    {
        Project *piece = m_fixture->project(title);
        Prompt *prompt = m_fixture->prompt(piece, QStringLiteral("Prompt"));
        Draft *draft = m_fixture->draft(piece, prompt->id(), 1, 1);
        // This second draft is in the Trash, so a piece made here has two Draft rows, one live and
        // one trashed. The row counts in the tests below depend on that.
        m_fixture->draft(piece, prompt->id(), 2, 2)->deletedAt.set(WorkspaceFixture::at(1));
        auto *reading = m_fixture->context().insert(std::make_unique<CritiqueResult>(
            QUuid::createUuid(), CritiqueResult::Reading{}, WorkspaceFixture::at(1), QString()));
        reading->draft.set(draft);
        m_fixture->paragraph(piece);
        auto *turn = m_fixture->context().insert(std::make_unique<InterviewTurn>(
            InterviewSpeaker::writer, QStringLiteral("Hello"), 0, prompt->id(), m_fixture->clock()));
        turn->project.set(piece);
        return piece;
    }

    QString transcriptOf(const QUuid &projectID)
    {
        const TranscriptStore &transcripts = m_fixture->transcripts();
        // QVERIFY leaves the enclosing function with a plain return when it fails, which does not
        // compile in a function that returns a QString. The lambda returns void and so gives it a
        // place to return from.
        [&] { QVERIFY(QDir().mkpath(transcripts.directory())); }();
        transcripts.save(TranscriptRecord{projectID, WorkspaceFixture::at(1), WorkspaceFixture::at(1), {}});
        // The path is built from the project id, so the caller can still check for the file after
        // the piece has been deleted.
        return transcripts.directory() + u'/' + TranscriptStore::fileName(projectID);
    }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<WorkspaceFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // Only a real Boolean, or exactly "true" or "false", says anything;
    // anything else leaves the setting at its default.
    void theSettingIsReadStrictly_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("says"); // -1 nothing, 0 false, 1 true
        QTest::newRow("absent") << QVariant() << -1;
        QTest::newRow("true") << QVariant(true) << 1;
        QTest::newRow("false") << QVariant(false) << 0;
        QTest::newRow("the text false") << QVariant(QStringLiteral("false")) << 0;
        QTest::newRow("the text true") << QVariant(QStringLiteral("true")) << 1;
        QTest::newRow("other text") << QVariant(QStringLiteral("no")) << -1;
        QTest::newRow("another letter case") << QVariant(QStringLiteral("False")) << -1;
        QTest::newRow("a zero") << QVariant(0) << -1;
        QTest::newRow("the text 0") << QVariant(QStringLiteral("0")) << -1;
    }

    void theSettingIsReadStrictly()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, says);
        // The absent row holds an invalid variant and stores nothing, so the key is really missing
        // and not set to an empty value.
        if (stored.isValid())
            m_fixture->preferences().setValue(QStringLiteral("autoEmptyTrash30Days"), stored);
        // Emptying is on by default, so only a stored false turns it off. The next line reads the
        // same key with false as its default, so only a stored true turns it on. The text "no"
        // says nothing and therefore gives true here and false there.
        QCOMPARE(isAutoEmptyTrashEnabled(m_fixture->preferences()), says != 0);
        QCOMPARE(booleanPreference(m_fixture->preferences(), QStringLiteral("autoEmptyTrash30Days"), false), says == 1);
    }

    void theDaysLeftAreRoundedUp_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<qint64>("days");
        // The window is 2,592,000 seconds, and a started day counts as a whole one. Half a day ago
        // leaves 2,548,800 seconds, or 29.5 days, shown as 30; 2,505,601 seconds ago leaves
        // 86,399, shown as 1. From the end of the window on, the answer stays 0 and does not go
        // negative.
        QTest::newRow("just now") << qint64(0) << qint64(30);
        QTest::newRow("half a day ago") << qint64(43'200) << qint64(30);
        QTest::newRow("a day ago") << qint64(86'400) << qint64(29);
        QTest::newRow("29 days and a second ago") << qint64(2'505'601) << qint64(1);
        QTest::newRow("a second left") << qint64(2'591'999) << qint64(1);
        QTest::newRow("30 days ago") << qint64(2'592'000) << qint64(0);
        QTest::newRow("long ago") << qint64(9'000'000) << qint64(0);
    }

    void theDaysLeftAreRoundedUp()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(qint64, days);
        const QDateTime now = WorkspaceFixture::at(40);
        QCOMPARE(trashDaysRemaining(now.addSecs(-secondsAgo), now), days);
    }

    // Opening the Trash purges what has been there the whole window, when
    // automatic emptying is on, and shows the Trash either way.
    void openingTheTrashPurgesExpiredItems_data()
    {
        QTest::addColumn<QVariant>("setting");
        QTest::newRow("on") << QVariant(true);
        QTest::newRow("off") << QVariant(false);
    }

    void openingTheTrashPurgesExpiredItems()
    {
        QFETCH(QVariant, setting);
        m_fixture->preferences().setValue(QStringLiteral("autoEmptyTrash30Days"), setting);
        const QDateTime now = WorkspaceFixture::at(50);
        Project *expired = m_fixture->project(QStringLiteral("Expired"));
        // Exactly 30 days counts as expired, while one second less, as used for the recent piece,
        // does not. The drafts below test the same edge.
        expired->deletedAt.set(now.addSecs(-2'592'000));
        Project *recent = m_fixture->project(QStringLiteral("Recent"));
        recent->deletedAt.set(now.addSecs(-2'591'999));
        Project *live = m_fixture->project(QStringLiteral("Live"));
        // Both drafts belong to a live piece, so whether they stay depends on their own dates and
        // not on that of a trashed piece.
        Draft *expiredDraft = m_fixture->draft(live, std::nullopt, 1, 1);
        expiredDraft->deletedAt.set(now.addSecs(-2'592'000));
        Draft *recentDraft = m_fixture->draft(live, std::nullopt, 2, 2);
        recentDraft->deletedAt.set(now.addSecs(-2'591'999));
        const QList<QUuid> gone{expired->id(), expiredDraft->id()};
        const QList<QUuid> kept{recent->id(), recentDraft->id(), live->id()};
        m_fixture->reopen();
        // The workspace has to measure from the same moment as the dates above, or the one-second
        // edge would shift.
        m_fixture->clock().set(now);

        workspace().openTrash();
        QCOMPARE(workspace().location(), WorkspaceLocation::trash);
        m_fixture->reopen();
        const bool on = setting.toBool();
        // One comparison serves both rows: the object must be missing exactly when the setting is
        // on. The three kept ids below must be found in either case.
        QCOMPARE(m_fixture->context().object<Project>(gone[0]) == nullptr, on);
        QCOMPARE(m_fixture->context().object<Draft>(gone[1]) == nullptr, on);
        QVERIFY(m_fixture->context().object<Project>(kept[0]));
        QVERIFY(m_fixture->context().object<Draft>(kept[1]));
        QVERIFY(m_fixture->context().object<Project>(kept[2]));
    }

    // Everything goes in one transaction; the active piece is let go first,
    // after the editor's text was committed.
    void emptyingTheTrash()
    {
        Project *active = ownedPiece(QStringLiteral("Active"));
        active->deletedAt.set(WorkspaceFixture::at(2));
        Project *trashed = ownedPiece(QStringLiteral("Trashed"));
        trashed->deletedAt.set(WorkspaceFixture::at(2));
        Project *live = ownedPiece(QStringLiteral("Live"));
        const QUuid liveID = live->id();
        m_fixture->reopen();
        store::FetchRequest byTitle;
        byTitle.where.push_back(store::equals(QStringLiteral("title"), QStringLiteral("Active")));
        // Reopening made the earlier pointer useless. The title is unique among the three pieces,
        // so the first match is the right one.
        active = m_fixture->context().fetch<Project>(byTitle)[0];
        workspace().setActiveProject(active);
        // An active prompt must exist beforehand, or the later check that it was let go would
        // prove nothing.
        QVERIFY(workspace().activePrompt());
        int flushes = 0;
        workspace().setPendingEditFlush(WorkspaceStore::PendingEditFlush{&flushes, [&flushes] { ++flushes; }});
        // The spy is attached after the setup, so the single save it counts is that of emptyTrash,
        // even though two pieces and a draft go.
        QSignalSpy saves(&m_fixture->context(), &store::Context::didSave);

        workspace().emptyTrash();
        QCOMPARE(flushes, 1);
        QVERIFY(!workspace().activeProject() && !workspace().activePrompt());
        QCOMPARE(saves.size(), 1);
        m_fixture->reopen();
        QCOMPARE(rowCount(m_fixture->path(), QStringLiteral("Project")), 1);
        // Three pieces with two drafts each make six rows. Four go with the trashed pieces and one
        // is the live piece's own trashed draft, which leaves one.
        QCOMPARE(rowCount(m_fixture->path(), QStringLiteral("Draft")), 1); // the live piece's live draft
        live = m_fixture->context().object<Project>(liveID);
        QCOMPARE(live->drafts().size(), 1);
        QVERIFY(!live->drafts()[0]->deletedAt());

        // A Trash that holds nothing writes nothing.
        QSignalSpy none(&m_fixture->context(), &store::Context::didSave);
        workspace().emptyTrash();
        QCOMPARE(none.size(), 0);
    }

    // Every row the piece owns goes, its tags stay; its side files go only
    // once a save has written the deletion.
    void deletingAPieceForGood()
    {
        Project *piece = ownedPiece(QStringLiteral("Piece"));
        // A second piece gives the tables rows that must survive, so a deletion that reached too
        // far would show in the counts.
        ownedPiece(QStringLiteral("Other"));
        Tag *tag = workspace().createTag(QStringLiteral("Essays"), TagColor::neutral);
        workspace().assignTag(*tag, *piece);
        const QString transcript = transcriptOf(piece->id());
        piece = m_fixture->reopened(piece);
        // Tag is left out because the tag itself stays; what goes is the link to it, a row in
        // Project_tags.
        const QStringList owned{"Prompt", "Draft", "CritiqueResult", "Paragraph", "InterviewTurn", "Project_tags"};
        QHash<QString, qint64> before;
        for (const QString &table : owned)
            before.insert(table, rowCount(m_fixture->path(), table));

        // The first save cannot write: the deletion and the files wait.
        PlainConnection other(m_fixture->path());
        // BEGIN IMMEDIATE takes the write lock at once, so the save made by the deletion fails.
        // The deletion then stays pending in the context, and the transcript must still be there.
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        workspace().deleteProjectPermanently(*piece);
        QVERIFY(m_fixture->context().hasChanges());
        QVERIFY(QFile::exists(transcript));
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));

        // With the lock released, the pending deletion can be written, and the transcript goes as
        // a result of this save.
        QVERIFY(m_fixture->context().save());
        QVERIFY(!QFile::exists(transcript));
        m_fixture->reopen();
        QCOMPARE(rowCount(m_fixture->path(), QStringLiteral("Project")), 1);
        // This shows that the link had reached the file before the deletion, so the expected count
        // of 1 - 1 = 0 below means that it was removed.
        QCOMPARE(before.value(QStringLiteral("Project_tags")), 1);
        for (const QString &table : owned) {
            // Draft falls from 4 to 2 because each piece has two, Project_tags from 1 to 0, and
            // the other tables from 2 to 1.
            const qint64 perPiece = table == u"Project_tags" ? 1 : table == u"Draft" ? 2 : 1;
            QCOMPARE(rowCount(m_fixture->path(), table), before.value(table) - perPiece);
        }
        QCOMPARE(rowCount(m_fixture->path(), QStringLiteral("Tag")), 1);
    }

    // The model work running for the pieces deleted for good is cancelled;
    // other pieces' work runs on.
    void deletingCancelsThePiecesModelWork_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("deleted for good") << "delete";
        QTest::newRow("the Trash emptied") << "empty";
        QTest::newRow("the Trash purged") << "purge";
    }

    void deletingCancelsThePiecesModelWork()
    {
        QFETCH(QString, how);
        Project *piece = m_fixture->project(QStringLiteral("Piece"));
        // The piece must be in the Trash for emptying and purging to take it; the other piece
        // stays live in all three rows.
        piece->deletedAt.set(WorkspaceFixture::at(1));
        Project *other = m_fixture->project(QStringLiteral("Other"));
        m_fixture->context().save();
        std::vector<std::shared_ptr<QPromise<void>>> promises;
        PieceModelWork &work = workspace().pieceWork();
        work.track(piece->id(), runningWork(promises));
        // Two futures are tracked for the same piece, so cancelling just the first one found would
        // fail the test.
        work.track(piece->id(), runningWork(promises));
        work.track(other->id(), runningWork(promises));
        const QUuid otherID = other->id();

        // The purge is given a predicate that is true for every date, so the trashed piece counts
        // as expired whatever the clock says.
        if (how == u"delete")
            workspace().deleteProjectPermanently(*piece);
        else if (how == u"empty")
            workspace().emptyTrash();
        else
            workspace().purgeExpiredTrash([](const QDateTime &) { return true; });
        QVERIFY(promises[0]->future().isCanceled());
        QVERIFY(promises[1]->future().isCanceled());
        QVERIFY(!promises[2]->future().isCanceled());
        QCOMPARE(work.runningCount(otherID), 1);
    }

    void restoringADraft_data()
    {
        QTest::addColumn<bool>("pieceTrashed");
        QTest::newRow("its piece in the Trash comes back") << true;
        QTest::newRow("its live piece is stamped") << false;
    }

    void restoringADraft()
    {
        QFETCH(bool, pieceTrashed);
        Project *piece = m_fixture->project(QStringLiteral("Piece"));
        Draft *draft = m_fixture->draft(piece, std::nullopt, 1, 1);
        draft->deletedAt.set(WorkspaceFixture::at(2));
        if (pieceTrashed)
            piece->deletedAt.set(WorkspaceFixture::at(2));
        draft = m_fixture->reopened(draft);
        // The clock moves on after the setup, so an update time of minute 5 can only come from the
        // restore.
        m_fixture->clock().set(WorkspaceFixture::at(5));
        QVERIFY(workspace().canRestoreDraft(*draft));

        workspace().restoreDraft(*draft);
        draft = m_fixture->reopened(draft);
        QVERIFY(!draft->deletedAt());
        QCOMPARE(draft->updatedAt(), WorkspaceFixture::at(5));
        // In both rows the piece ends up outside the Trash and stamped with the time of the
        // restore. It is reached through the draft because the earlier piece pointer belongs to
        // the store before it was reopened.
        QVERIFY(!draft->project()->deletedAt());
        QCOMPARE(draft->project()->updatedAt(), WorkspaceFixture::at(5));
    }

    // A draft deleted for good on its own takes its readings' record files
    // with it, once the deletion is saved; the other drafts keep theirs.
    void aDraftDeletedForGoodTakesItsReadingFiles_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("deleted for good") << "draft";
        QTest::newRow("the Trash emptied") << "empty";
        QTest::newRow("deleted, then its piece") << "draft, then piece";
    }

    void aDraftDeletedForGoodTakesItsReadingFiles()
    {
        QFETCH(QString, how);
        Project *piece = m_fixture->project(QStringLiteral("Piece"));
        Draft *gone = m_fixture->draft(piece, std::nullopt, 1, 1);
        gone->deletedAt.set(WorkspaceFixture::at(2));
        Draft *kept = m_fixture->draft(piece, std::nullopt, 2, 2);
        // The absolutePath of a directory's QFileInfo is its parent, so the critiques folder lies
        // beside the transcripts folder and not inside it.
        const QString folder =
            QFileInfo(m_fixture->transcripts().directory()).absolutePath() + QStringLiteral("/critiques");
        QVERIFY(QDir().mkpath(folder));
        QHash<const Draft *, QString> files;
        // Each draft gets one reading and one file named after that reading's id. The content does
        // not matter, as the test only asks whether the files exist.
        for (Draft *draft : {gone, kept}) {
            auto *reading = m_fixture->context().insert(std::make_unique<CritiqueResult>(
                QUuid::createUuid(), CritiqueResult::Reading{}, WorkspaceFixture::at(1), QString()));
            reading->draft.set(draft);
            const QString file = folder + u'/' + CritiqueResultStore::fileName(reading->id());
            QFile record(file);
            QVERIFY(record.open(QIODevice::WriteOnly));
            record.write("{}");
            files.insert(draft, file);
        }
        // The map is keyed by the draft pointers, so the paths are taken out while these still
        // belong to the current store.
        const QString goneFile = files.value(gone);
        const QString keptFile = files.value(kept);
        const QUuid goneID = gone->id();
        piece = m_fixture->reopened(piece);

        // A save that cannot write leaves the file until one does.
        PlainConnection other(m_fixture->path());
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        // The piece is live here, so emptying the Trash takes just the trashed draft, the same one
        // that the other rows delete directly.
        if (how == u"empty")
            workspace().emptyTrash();
        else
            workspace().deleteDraftPermanently(*m_fixture->context().object<Draft>(goneID));
        QVERIFY(QFile::exists(goneFile));
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        QVERIFY(m_fixture->context().save());
        QVERIFY(!QFile::exists(goneFile));
        QVERIFY(QFile::exists(keptFile));

        // The lock is gone by now, so the save made by this deletion succeeds and the second
        // draft's file is removed without a further call to save.
        if (how == u"draft, then piece") {
            workspace().deleteProjectPermanently(*piece);
            QVERIFY(!QFile::exists(keptFile));
        }
    }

    // A trashed draft whose piece is gone has nowhere to go back to: it is
    // only offered deletion, and a restore leaves it where it is.
    void aDraftWithoutAPieceCanOnlyBeDeleted()
    {
        Draft *orphan = m_fixture->context().insert(
            std::make_unique<Draft>(DraftKind::fullDraft, QStringLiteral("Body"), 3, m_fixture->clock()));
        orphan->deletedAt.set(WorkspaceFixture::at(1));
        orphan = m_fixture->reopened(orphan);
        QVERIFY(!workspace().canRestoreDraft(*orphan));
        workspace().restoreDraft(*orphan);
        QVERIFY(orphan->deletedAt());
        // The refused restore must leave no trace: besides keeping its deletion date, the draft
        // must not have been stamped with a new update time.
        QVERIFY(!m_fixture->context().hasChanges());

        // The id is copied first because the draft must not be read once it has been deleted.
        const QUuid id = orphan->id();
        workspace().deleteDraftPermanently(*orphan);
        m_fixture->reopen();
        QVERIFY(!m_fixture->context().object<Draft>(id));
    }

    void aLivePieceExists()
    {
        QVERIFY(!workspace().hasLiveProject());
        Project *trashed = m_fixture->project(QStringLiteral("Trashed"));
        trashed->deletedAt.set(WorkspaceFixture::at(1));
        m_fixture->reopen();
        QVERIFY(!workspace().hasLiveProject());
        // An archived piece still counts as live, since only a deletion date puts a piece in the
        // Trash. The two earlier checks cover an empty store and one that holds nothing but a
        // trashed piece.
        m_fixture->project(QStringLiteral("Archived"))->archivedAt.set(WorkspaceFixture::at(1));
        m_fixture->reopen();
        QVERIFY(workspace().hasLiveProject());
    }
};

QTEST_GUILESS_MAIN(TestTrash)
#include "tst_trash.moc"
