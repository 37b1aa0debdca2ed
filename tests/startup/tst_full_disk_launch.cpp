#include "AtomicWriteWithNoRoom.h"
#include "DiskThatFills.h"
#include "StartupFixture.h"
#include "app/SideFileWrites.h"
#include "app/UnsavedChangesFile.h"
#include "startup/AppServices.h"
#include "startup/StoreRecoveryViewModel.h"
#include "store/Context.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cerrno>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// The side files' writes on a full disk: no room is given to keep.
class SideFilesOnAFullDisk final : public SideFileWrites {
public:
    void writeAtomically(const QByteArray &, const QString &destination) const override
    {
        writeAtomicallyWithNoRoom(destination);
    }
    void reserve(const QString &path, qint64 size) const override
    {
        if (QFileInfo(path).size() < size)
            throw FileError::fromErrno(FileError::Kind::write, path, ENOSPC);
    }
    void writeAt(const QString &path, qint64 offset, const QByteArray &bytes) const override
    {
        if (QFileInfo(path).size() < offset + bytes.size())
            throw FileError::fromErrno(FileError::Kind::write, path, ENOSPC);
        m_disk->writeAt(path, offset, bytes);
    }

private:
    std::shared_ptr<const SideFileWrites> m_disk = SideFileWrites::disk(FileManager(QString()));
};

} // namespace

class TestFullDiskLaunch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A launch on a disk that filled up since the last one: the room kept
    // beside the store is given back so that the store opens whole; without
    // that room, the recovery screen says the disk is full rather than that
    // something is wrong with the store.
    void aLaunchOnAFullDisk_data()
    {
        QTest::addColumn<bool>("roomKept");
        QTest::newRow("room kept beside the store") << true;
        QTest::newRow("no room kept") << false;
    }

    void aLaunchOnAFullDisk()
    {
        QFETCH(bool, roomKept);
        QTemporaryDir folder;
        QString storePath;
        {
            ScrivetApp first(startupSetup(folder.path(), false));
            QVERIFY(first.services());
            storePath = first.services()->sharedModelContext().path();
        }
        const UnsavedChangesFile file(storePath);
        QVERIFY(QFileInfo(file.reservePath()).size() > 0);
        if (!roomKept)
            QVERIFY(QFile::remove(file.reservePath()));

        // The disk is full for as long as the room is kept, or for good.
        const QString room = file.reservePath();
        const DiskThatFills disk([roomKept, room] { return !roomKept || QFileInfo::exists(room); });
        ScrivetApp::Setup setup = startupSetup(folder.path(), false);
        setup.sideFileWrites = std::make_shared<SideFilesOnAFullDisk>();
        ScrivetApp next(std::move(setup));
        if (roomKept) {
            QVERIFY2(next.services(), next.storeFailure() ? qPrintable(next.storeFailure()->errorDescription()) : "");
            QVERIFY(!QFileInfo::exists(room));
            return;
        }
        QVERIFY(next.storeFailure());
        QVERIFY(next.storeFailure()->backupsMade.isEmpty());
        const StoreRecoveryViewModel recovery(*next.storeFailure());
        QVERIFY2(recovery.explanation().contains(QStringLiteral("The disk is full")),
                 qPrintable(recovery.explanation()));
    }
};

QTEST_MAIN(TestFullDiskLaunch)
#include "tst_full_disk_launch.moc"
