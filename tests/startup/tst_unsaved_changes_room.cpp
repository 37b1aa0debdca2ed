#include "FillingDisk.h"
#include "PlainSql.h"
#include "StartupFixture.h"
#include "ThreadPoolHold.h"
#include "app/SideFileWrites.h"
#include "app/UnsavedChangesFile.h"
#include "core/WorkPool.h"
#include "model/conversation/CompositionTurn.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "startup/AppServices.h"
#include "startup/UnsavedChangesRoom.h"
#include "store/Context.h"
#include "store/PendingRecords.h"
#include "workspace/WorkspaceStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// A draft larger than the least room kept: 3,000 paragraphs of 160 words,
// 480,000 words in all, about 3 MB.
QStringList longDraft(const QString &word)
{
    QStringList paragraphs;
    for (int i = 0; i < 3000; ++i)
        paragraphs.append(QStringLiteral("%1 %2 ").arg(word, QString::number(i)).repeated(80).trimmed());
    return paragraphs;
}

// A piece holding longDraft("stored"), saved: a store large enough for
// more than the least room.
struct StoredDraft {
    Project *project;
    QList<Paragraph *> paragraphs;
};

StoredDraft storeALongDraft(ScrivetApp &app)
{
    WorkspaceStore &workspace = app.services()->workspace();
    store::Context &context = workspace.modelContext();
    StoredDraft draft{
        &workspace.startProject(QStringLiteral("Harbour"), std::nullopt, std::nullopt, Phase::composition), {}};
    qint64 order = 0;
    for (const QString &text : longDraft(QStringLiteral("stored"))) {
        auto *paragraph = context.insert(std::make_unique<Paragraph>(text, order++, app.clock()));
        paragraph->project.set(draft.project);
        draft.paragraphs.append(paragraph);
    }
    return draft;
}

// A launch whose side files are written on `disk`.
ScrivetApp::Setup setupOn(const QString &folder, std::shared_ptr<FillingDisk> disk)
{
    ScrivetApp::Setup setup = startupSetup(folder, false);
    setup.sideFileWrites = std::move(disk);
    return setup;
}

// A ceiling for a growth's end on a machine under load, not a time it takes.
constexpr int growthCeiling = 60000;

// Waits until no larger room is in the making: neither one a save asked
// for nor one the end of the growth before asked for.
bool roomSettles(UnsavedChangesRoom &room)
{
    QSignalSpy grown(&room, &UnsavedChangesRoom::roomGrown);
    while (room.isGrowing()) {
        if (!grown.wait(growthCeiling))
            return false;
    }
    return true;
}

// Saves, and waits until the room has grown for what was saved.
bool saveGrowingTheRoom(ScrivetApp &app)
{
    auto *room = app.findChild<UnsavedChangesRoom *>();
    return room && app.services()->workspace().modelContext().save() && room->isGrowing() && roomSettles(*room);
}

// Saves, and waits for the growth the save may have asked for.
bool saveSettlingTheRoom(ScrivetApp &app)
{
    auto *room = app.findChild<UnsavedChangesRoom *>();
    return room && app.services()->workspace().modelContext().save() && roomSettles(*room);
}

// Lets the growth a save asked for run, on whichever pool it went to.
void letTheGrowthRun()
{
    writePool()->waitForDone();
    workPool()->waitForDone();
    QCoreApplication::processEvents();
}

// A paragraph added to `project`, unsaved.
void addAParagraph(ScrivetApp &app, Project &project, const QString &text)
{
    auto *paragraph =
        app.services()->workspace().modelContext().insert(std::make_unique<Paragraph>(text, 0, app.clock()));
    paragraph->project.set(&project);
}

} // namespace

class TestUnsavedChangesRoom : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The room follows the store, in whole MiB, from the least to the most.
    void theRoomFollowsTheStore_data()
    {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<qint64>("room");
        constexpr qint64 mebibyte = 1024 * 1024;
        QTest::newRow("an empty store") << qint64(0) << UnsavedChangesFile::reservedRoom;
        QTest::newRow("a small store") << 400 * qint64(1024) << UnsavedChangesFile::reservedRoom;
        QTest::newRow("a long draft") << 3 * mebibyte + 1 << 13 * mebibyte;
        QTest::newRow("a store past the most") << 40 * mebibyte << UnsavedChangesFile::largestRoom;
        QTest::newRow("a store far past it") << 1024 * 1024 * mebibyte << UnsavedChangesFile::largestRoom;
    }

    void theRoomFollowsTheStore()
    {
        QFETCH(qint64, stored);
        QFETCH(qint64, room);
        QCOMPARE(UnsavedChangesFile::roomFor(stored), room);
    }

    // A draft larger than the least room: once it is saved the room grows to
    // hold it, so a quit on a full disk that cannot save it keeps it all, and
    // the next launch brings it back.
    void aLongDraftFitsTheRoomOnAFullDisk()
    {
        QTemporaryDir folder;
        auto disk = std::make_shared<FillingDisk>();
        const QStringList typed = longDraft(QStringLiteral("rewritten"));
        QString storePath;
        QUuid projectID;
        {
            ScrivetApp app(setupOn(folder.path(), disk));
            WorkspaceStore &workspace = app.services()->workspace();
            store::Context &context = workspace.modelContext();
            const StoredDraft draft = storeALongDraft(app);
            projectID = draft.project->id();
            const QList<Paragraph *> paragraphs = draft.paragraphs;
            QVERIFY(saveGrowingTheRoom(app));
            storePath = context.path();
            const UnsavedChangesFile file(storePath);
            QVERIFY(file.roomKept() > typed.join(QStringLiteral("\n\n")).toUtf8().size());

            // The writer rewrites the whole draft as the disk fills and
            // another program holds the store.
            *disk->full = true;
            workspace.setPendingEditFlush(
                WorkspaceStore::PendingEditFlush{&app, [paragraphs, typed] {
                                                     for (qsizetype i = 0; i < paragraphs.size(); ++i)
                                                         paragraphs.at(i)->content.set(typed.at(i));
                                                 }});
            PlainSql other(storePath);
            QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
            QVERIFY(app.quit());
            QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
            QVERIFY(file.exists());
        }
        *disk->full = false;
        ScrivetApp next(setupOn(folder.path(), disk));
        QVERIFY(next.unsavedChangesNotice());
        QVERIFY2(next.unsavedChangesNotice()->contains(QStringLiteral("back in \u201cHarbour\u201d")),
                 qPrintable(*next.unsavedChangesNotice()));
        QCOMPARE(PlainSql(storePath).texts(QStringLiteral("SELECT content FROM Paragraph ORDER BY orderIndex")), typed);
    }

    // A launch on a full disk keeps no room; the first save once the disk
    // has room again makes it.
    void aRoomTheLaunchCouldNotMakeIsMadeAtTheNextSave()
    {
        QTemporaryDir folder;
        auto disk = std::make_shared<FillingDisk>();
        *disk->full = true;
        ScrivetApp app(setupOn(folder.path(), disk));
        const UnsavedChangesFile file(app.services()->sharedModelContext().path());
        QCOMPARE(file.roomKept(), 0);

        *disk->full = false;
        app.services()->workspace().startProject(QStringLiteral("Harbour"), std::nullopt, std::nullopt,
                                                 Phase::composition);
        QVERIFY(saveGrowingTheRoom(app));
        QCOMPARE(file.roomKept(), UnsavedChangesFile::reservedRoom);
    }

    // A disk that fills twice in one session, with a save that succeeds in
    // between: the file written in the room at the first fill becomes the
    // room again, and the quit at the second fill keeps what was typed
    // after the failed save had used the room, in the room that the file
    // written then keeps.
    void aDiskThatFillsTwiceKeepsTheTextOfTheSecondFill()
    {
        QTemporaryDir folder;
        auto disk = std::make_shared<FillingDisk>();
        QString storePath;
        const QStringList typed{QStringLiteral("Typed as the disk first filled."),
                                QStringLiteral("Typed as it filled again."), QStringLiteral("Typed before the quit.")};
        {
            ScrivetApp app(setupOn(folder.path(), disk));
            WorkspaceStore &workspace = app.services()->workspace();
            store::Context &context = workspace.modelContext();
            const StoredDraft draft = storeALongDraft(app);
            QVERIFY(saveGrowingTheRoom(app));
            storePath = context.path();
            const UnsavedChangesFile file(storePath);
            const qint64 roomKept = file.roomKept();

            // Each fill, once the growth the last save asked for has ended
            // (one ending after the fill would give back the room the fill
            // used): the disk is full and another program holds the store;
            // the failed save keeps the text in the room.
            const auto fill = [&](qsizetype paragraph, PlainSql &other) {
                *disk->full = true;
                QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
                draft.paragraphs.at(paragraph)->content.set(typed.at(paragraph));
                QVERIFY(!context.save());
                QTRY_VERIFY_WITH_TIMEOUT(file.exists(), growthCeiling);
                // The copy may be read from the temporary file before its
                // rename.
                writePool()->waitForDone();
                QCOMPARE(file.roomKept(), 0);
            };
            PlainSql other(storePath);
            fill(0, other);
            if (QTest::currentTestFailed())
                return;
            *disk->full = false;
            QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
            QVERIFY(saveSettlingTheRoom(app));
            QVERIFY(!file.exists());
            QVERIFY(file.roomKept() >= roomKept);

            fill(1, other);
            if (QTest::currentTestFailed())
                return;
            workspace.setPendingEditFlush(WorkspaceStore::PendingEditFlush{
                &app, [&draft, &typed] { draft.paragraphs.at(2)->content.set(typed.at(2)); }});
            QVERIFY(app.quit());
            QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        }
        *disk->full = false;
        ScrivetApp next(setupOn(folder.path(), disk));
        QVERIFY(next.unsavedChangesNotice());
        QVERIFY2(!next.unsavedChangesNotice()->contains(QStringLiteral("lost")),
                 qPrintable(*next.unsavedChangesNotice()));
        QCOMPARE(PlainSql(storePath)
                     .texts(QStringLiteral("SELECT content FROM Paragraph ORDER BY orderIndex"))
                     .mid(0, typed.size()),
                 typed);
    }

    // On a disk whose free space holds no larger room and the space spared
    // besides, a save asks the disk for none, nor does a later save while
    // the free space is no larger; once it has grown, a save asks again and
    // the room grows.
    void aNearlyFullDiskIsAskedForNoGrowth()
    {
        QTemporaryDir folder;
        auto disk = std::make_shared<FillingDisk>();
        ScrivetApp app(setupOn(folder.path(), disk));
        store::Context &context = app.services()->workspace().modelContext();
        const StoredDraft draft = storeALongDraft(app);
        const UnsavedChangesFile file(context.path());
        const int asked = *disk->roomAsked;
        *disk->free = UnsavedChangesFile::reservedRoom + UnsavedChangesRoom::freeSpaceSpared;
        for (const QString &text : {QStringLiteral("Saved on a nearly full disk."), QStringLiteral("Saved again.")}) {
            draft.paragraphs.first()->content.set(text);
            QVERIFY(context.save());
            letTheGrowthRun();
            QCOMPARE(*disk->roomAsked, asked);
            QCOMPARE(file.roomKept(), UnsavedChangesFile::reservedRoom);
        }

        *disk->free = UnsavedChangesFile::largestRoom + UnsavedChangesRoom::freeSpaceSpared;
        draft.paragraphs.first()->content.set(QStringLiteral("Saved once the disk had room."));
        QVERIFY(saveGrowingTheRoom(app));
        QVERIFY(file.roomKept() > UnsavedChangesFile::reservedRoom);
    }

    // The room grows as far as the disk holds it beside the space spared,
    // in whole MiB: to what the store may need, and to no less than two of
    // the last copy made of what is unsaved; none where the disk holds no
    // more than the room kept beside that space.
    void theRoomGrowsAsFarAsTheDiskHoldsIt_data()
    {
        QTest::addColumn<bool>("longDraft");
        QTest::addColumn<qint64>("copy");
        QTest::addColumn<qint64>("freeBesideTheSpared");
        QTest::addColumn<qint64>("room");
        constexpr qint64 mebibyte = 1024 * 1024;
        const qint64 roomy = qint64(1) << 40;
        QTest::newRow("a long draft on a nearly full disk") << true << qint64(0) << 6 * mebibyte + 1 << 6 * mebibyte;
        QTest::newRow("a long draft on a disk without more room")
            << true << qint64(0) << 2 * mebibyte + mebibyte / 2 << UnsavedChangesFile::reservedRoom;
        QTest::newRow("a copy larger than the store needs") << false << qint64(5'000'000) << roomy << 10 * mebibyte;
        QTest::newRow("two copies on a nearly full disk")
            << false << qint64(5'000'000) << 7 * mebibyte + mebibyte / 2 << 7 * mebibyte;
        QTest::newRow("a copy the least room holds twice")
            << false << qint64(600'000) << roomy << UnsavedChangesFile::reservedRoom;
    }

    void theRoomGrowsAsFarAsTheDiskHoldsIt()
    {
        QFETCH(bool, longDraft);
        QFETCH(qint64, copy);
        QFETCH(qint64, freeBesideTheSpared);
        QFETCH(qint64, room);
        QTemporaryDir folder;
        auto disk = std::make_shared<FillingDisk>();
        ScrivetApp app(setupOn(folder.path(), disk));
        auto *growing = app.findChild<UnsavedChangesRoom *>();
        QVERIFY(growing);
        const UnsavedChangesFile file(app.services()->sharedModelContext().path());
        QVERIFY(roomSettles(*growing));
        *disk->free = freeBesideTheSpared + UnsavedChangesRoom::freeSpaceSpared;
        if (longDraft) {
            storeALongDraft(app);
            QVERIFY(app.services()->workspace().modelContext().save());
        }
        if (copy > 0)
            growing->holdCopiesOf(copy);
        QVERIFY(roomSettles(*growing));
        QCOMPARE(file.roomKept(), room);
    }

    // A change larger than the store needs room for, made while another
    // program holds the store: the copy the failed save makes of it has the
    // room grow to hold two, so when the disk then fills, the next copy
    // keeps it whole with what was typed since.
    void aLargeChangeUnderAHeldStoreIsKeptWholeOnceTheDiskFills()
    {
        QTemporaryDir folder;
        auto disk = std::make_shared<FillingDisk>();
        ScrivetApp app(setupOn(folder.path(), disk));
        WorkspaceStore &workspace = app.services()->workspace();
        store::Context &context = workspace.modelContext();
        Project &project =
            workspace.startProject(QStringLiteral("Harbour"), std::nullopt, std::nullopt, Phase::composition);
        QVERIFY(context.save());
        auto *room = app.findChild<UnsavedChangesRoom *>();
        QVERIFY(room && roomSettles(*room));
        const UnsavedChangesFile file(context.path());

        PlainSql other(context.path());
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        const QString reply = QStringLiteral("The mentor answers at length. ").repeated(140'000);
        auto *turn = context.insert(std::make_unique<CompositionTurn>(QStringLiteral("mentor"), reply, 0, std::nullopt,
                                                                      std::nullopt, false, app.clock()));
        turn->project.set(&project);
        QSignalSpy grown(room, &UnsavedChangesRoom::roomGrown);
        QVERIFY(!context.save());
        QVERIFY(grown.wait(growthCeiling));
        QVERIFY(roomSettles(*room));
        QVERIFY(file.roomKept() >= 2 * reply.toUtf8().size());

        *disk->full = true;
        const QString typed = QStringLiteral("Typed as the disk filled.");
        addAParagraph(app, project, typed);
        QVERIFY(!context.save());
        writePool()->waitForDone();
        const KeptChangesFile::Contents kept = file.readContents();
        QCOMPARE(kept.entries.size(), 1);
        QCOMPARE(kept.entries.first().text, typed);
        QCOMPARE(kept.leftOut, 0);
        const store::PendingRecords changes = store::PendingRecords::fromJson(kept.extra);
        QVERIFY(std::ranges::any_of(changes.rows, [&](const store::PendingRecords::Row &row) {
            return row.id == turn->id() &&
                std::ranges::find(row.columns, std::pair(QStringLiteral("text"), QVariant(reply))) != row.columns.end();
        }));
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
    }

    // A file written in the room on a full disk, removed once a save
    // succeeds, becomes the room again: on a disk still nearly full, the
    // room is back without asking the disk for it.
    void aFileWrittenInTheRoomBecomesTheRoom()
    {
        QTemporaryDir folder;
        auto disk = std::make_shared<FillingDisk>();
        ScrivetApp app(setupOn(folder.path(), disk));
        WorkspaceStore &workspace = app.services()->workspace();
        store::Context &context = workspace.modelContext();
        Project &project =
            workspace.startProject(QStringLiteral("Harbour"), std::nullopt, std::nullopt, Phase::composition);
        QVERIFY(context.save());
        const UnsavedChangesFile file(context.path());
        QCOMPARE(file.roomKept(), UnsavedChangesFile::reservedRoom);

        *disk->full = true;
        PlainSql other(context.path());
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        addAParagraph(app, project, QStringLiteral("Typed as the disk filled."));
        QVERIFY(!context.save());
        QTRY_VERIFY_WITH_TIMEOUT(file.exists(), growthCeiling);
        // The copy may be read from the temporary file before its rename.
        writePool()->waitForDone();
        QVERIFY(QFileInfo::exists(file.path()));
        QCOMPARE(file.roomKept(), 0);

        *disk->full = false;
        *disk->free = UnsavedChangesFile::reservedRoom;
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        const int asked = *disk->roomAsked;
        QVERIFY(context.save());
        letTheGrowthRun();
        QVERIFY(!file.exists());
        QCOMPARE(file.roomKept(), UnsavedChangesFile::reservedRoom);
        QCOMPARE(*disk->roomAsked, asked);
    }

    // A growth does not wait behind the work pool's measuring.
    void theRoomGrowsWhileTheWorkPoolIsBusy()
    {
        QTemporaryDir folder;
        ScrivetApp app(startupSetup(folder.path(), false));
        storeALongDraft(app);
        const ThreadPoolHold hold;
        QVERIFY(saveGrowingTheRoom(app));
    }

    // A room that grows as the app quits takes the place of the room kept
    // before the quit ends, rather than being left in the making.
    void aRoomGrownAsTheAppQuitsIsKept()
    {
        QTemporaryDir folder;
        ScrivetApp app(startupSetup(folder.path(), false));
        store::Context &context = app.services()->workspace().modelContext();
        storeALongDraft(app);
        // The room is made as the services close, too late for the event
        // loop to hand it back.
        std::optional<ThreadPoolHold> hold(std::in_place, writePool());
        connect(&app, &ScrivetApp::servicesClosing, this, [&hold] { hold.reset(); });
        QVERIFY(context.save());
        const UnsavedChangesFile file(context.path());
        const qint64 roomBefore = file.roomKept();
        QVERIFY(UnsavedChangesFile::roomFor(UnsavedChangesFile::storedBytes(context.path())) > roomBefore);
        QVERIFY(!app.quit());
        QVERIFY(!hold);
        // As large as the store was when the save asked for it: the store's
        // log may have grown or been folded in since.
        QVERIFY(file.roomKept() > roomBefore);
        QVERIFY(!QFileInfo::exists(file.roomAsidePath()));
    }

    // The room an earlier process left beside the room kept, at a launch on
    // a full disk: room that is whole and larger than the room kept (made
    // aside, or claimed by a write cut before it wrote the text) takes its
    // place; room no larger, and room cut short in the making, is given
    // back.
    void aRoomLeftAtTheLastQuit_data()
    {
        QTest::addColumn<QString>("leftAt");
        QTest::addColumn<qint64>("roomKeptBefore");
        QTest::addColumn<qint64>("leftAside");
        QTest::addColumn<qint64>("kept");
        constexpr qint64 mebibyte = 1024 * 1024;
        const QString reserve = QStringLiteral(".unsaved-text.json.reserve");
        QTest::newRow("whole and larger")
            << reserve + QStringLiteral(".new") << 4 * mebibyte << 6 * mebibyte << 6 * mebibyte;
        QTest::newRow("whole but smaller")
            << reserve + QStringLiteral(".new") << 4 * mebibyte << 2 * mebibyte << 4 * mebibyte;
        QTest::newRow("cut short") << reserve + QStringLiteral(".making") << 4 * mebibyte << 6 * mebibyte
                                   << 4 * mebibyte;
        QTest::newRow("claimed by a write cut before its text")
            << QStringLiteral(".unsaved-text.json.tmp") << qint64(0) << 6 * mebibyte << 6 * mebibyte;
    }

    void aRoomLeftAtTheLastQuit()
    {
        QFETCH(QString, leftAt);
        QFETCH(qint64, roomKeptBefore);
        QFETCH(qint64, leftAside);
        QFETCH(qint64, kept);
        QTemporaryDir folder;
        QString storePath;
        {
            ScrivetApp first(startupSetup(folder.path(), false));
            storePath = first.services()->sharedModelContext().path();
        }
        const UnsavedChangesFile file(storePath);
        QVERIFY(QFile::remove(file.reservePath()));
        if (roomKeptBefore > 0)
            file.reserveRoom(roomKeptBefore);
        const QString left = QFileInfo(storePath).absolutePath() + u'/' + leftAt;
        SideFileWrites::disk()->reserve(left, leftAside);

        auto disk = std::make_shared<FillingDisk>();
        *disk->full = true;
        ScrivetApp next(setupOn(folder.path(), disk));
        QVERIFY(!next.unsavedChangesNotice());
        QCOMPARE(file.roomKept(), kept);
        QVERIFY(!QFileInfo::exists(left));
    }
};

QTEST_MAIN(TestUnsavedChangesRoom)
#include "tst_unsaved_changes_room.moc"
