#include "TestFolders.h"
#include "app/PieceTextsFile.h"
#include "core/JsonError.h"
#include "core/Uuid.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <functional>

using namespace scrivet;
using namespace scrivet::test;

namespace {

bool setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
}

const PieceTextsFile::Layout textsLayout{.fileName = QStringLiteral("texts.json"),
                                         .listMember = QStringLiteral("texts"),
                                         .nameMember = QStringLiteral("field")};

// The real disk, but with no room left for a file larger than `room`.
class RoomUpTo final : public SideFileWrites {
public:
    explicit RoomUpTo(qint64 room) : m_room(room) { }

    void writeAtomically(const QByteArray &bytes, const QString &destination) const override
    {
        m_disk->writeAtomically(bytes, destination);
    }
    void reserve(const QString &path, qint64 size) const override
    {
        if (size > m_room) {
            // Some blocks given before the disk ran out.
            m_disk->reserve(path, m_room);
            throw FileError::fromErrno(FileError::Kind::write, path, ENOSPC);
        }
        m_disk->reserve(path, size);
    }
    void overwrite(const QString &path, const QByteArray &bytes) const override { m_disk->overwrite(path, bytes); }

private:
    qint64 m_room;
    std::shared_ptr<const SideFileWrites> m_disk = SideFileWrites::disk(FileManager(QString()));
};

// The real disk, but for the atomic write, which finds no room.
class NoRoomForNewFiles final : public SideFileWrites {
public:
    void writeAtomically(const QByteArray &, const QString &destination) const override
    {
        throw FileError::fromErrno(FileError::Kind::write, FileManager::temporaryPathFor(destination), ENOSPC);
    }
    void reserve(const QString &path, qint64 size) const override { m_disk->reserve(path, size); }
    void overwrite(const QString &path, const QByteArray &bytes) const override { m_disk->overwrite(path, bytes); }

private:
    std::shared_ptr<const SideFileWrites> m_disk = SideFileWrites::disk(FileManager(QString()));
};

// A full disk whose writes into a file's room run `during` at a moment the
// test names: before the bytes go in, or after them, before the room is
// renamed.
class FullDiskWithAGap final : public SideFileWrites {
public:
    enum class Moment { beforeTheBytes, afterTheBytes };

    FullDiskWithAGap(Moment moment, std::function<void()> during) : m_moment(moment), m_during(std::move(during)) { }

    void writeAtomically(const QByteArray &bytes, const QString &destination) const override
    {
        m_noRoom.writeAtomically(bytes, destination);
    }
    void reserve(const QString &path, qint64 size) const override { m_noRoom.reserve(path, size); }
    void overwrite(const QString &path, const QByteArray &bytes) const override
    {
        if (m_moment == Moment::beforeTheBytes)
            m_during();
        m_noRoom.overwrite(path, bytes);
        if (m_moment == Moment::afterTheBytes)
            m_during();
    }

private:
    Moment m_moment;
    std::function<void()> m_during;
    NoRoomForNewFiles m_noRoom;
};

} // namespace

class TestPieceTextsFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString store() const { return m_dir.filePath(QStringLiteral("scrivet.store")); }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            QVERIFY(QFileInfo(m_dir.filePath(name)).isDir() ? QDir(m_dir.filePath(name)).removeRecursively()
                                                            : QFile::remove(m_dir.filePath(name)));
    }

    // Entries come back as written, named or not; none remove the file and
    // a temporary left beside it.
    void entriesComeBackAsWritten()
    {
        const PieceTextsFile file(store(), textsLayout, FileManager(QString()));
        const QList<PieceTextsFile::Entry> written{
            {QUuid::createUuid(), QUuid::createUuid(), QStringLiteral("One \u201cquoted\u201d\n\nTwo / three"),
             QStringLiteral("conceptNote")},
            {QUuid::createUuid(), std::nullopt, QStringLiteral("Without a prompt or a name")},
        };
        file.write(written);
        const PieceTextsFile::Contents contents = file.readContents();
        QCOMPARE(contents.entries, written);
        QVERIFY(!contents.skippedSome);
        QCOMPARE(entries(m_dir.path()), QStringList{QStringLiteral("texts.json")});
        QVERIFY(writeAll(file.temporaryPath(), "{\"texts\": ["));
        file.write({});
        QVERIFY(!file.exists());
        QCOMPARE(entries(m_dir.path()), QStringList());
    }

    // What the file holds that this build cannot read is told, so the file
    // is not written over without a copy.
    void partsThisBuildCannotReadAreTold_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("read");
        QTest::addColumn<bool>("skipped");
        const QByteArray id = uuidText(QUuid::createUuid()).toUtf8();
        const QByteArray entry = "{\"projectID\": \"" + id + "\", \"text\": \"T\"}";
        QTest::newRow("all known") << QByteArray("{\"texts\": [" + entry + "]}") << 1 << false;
        QTest::newRow("an entry without a piece")
            << QByteArray("{\"texts\": [" + entry + ", {\"text\": \"T\"}]}") << 1 << true;
        QTest::newRow("a prompt that is no id")
            << QByteArray("{\"texts\": [{\"projectID\": \"" + id + "\", \"promptID\": 7, \"text\": \"T\"}]}") << 0
            << true;
        QTest::newRow("a member not known")
            << QByteArray("{\"texts\": [{\"projectID\": \"" + id + "\", \"text\": \"T\", \"mood\": \"calm\"}]}") << 1
            << true;
        QTest::newRow("a list not known") << QByteArray("{\"texts\": [" + entry + "], \"more\": []}") << 1 << true;
    }

    void partsThisBuildCannotReadAreTold()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, read);
        QFETCH(bool, skipped);
        const PieceTextsFile file(store(), textsLayout, FileManager(QString()));
        QVERIFY(writeAll(file.path(), json));
        const PieceTextsFile::Contents contents = file.readContents();
        QCOMPARE(contents.entries.size(), read);
        QCOMPARE(contents.skippedSome, skipped);
    }

    // A write cut before its rename is read from its temporary file when it
    // decodes whole; one cut short is not read, and no file is there.
    void theTemporaryOfACutWriteIsRead()
    {
        const PieceTextsFile file(store(), textsLayout, FileManager(QString()));
        const PieceTextsFile::Entry entry{QUuid::createUuid(), std::nullopt, QStringLiteral("Typed")};
        file.write({entry});
        const QByteArray bytes = readAll(file.path());
        QVERIFY(QFile::remove(file.path()));
        QVERIFY(writeAll(file.temporaryPath(), bytes.left(bytes.size() - 3)));
        QVERIFY(!file.exists());
        QCOMPARE(file.read(), QList<PieceTextsFile::Entry>());
        QVERIFY(writeAll(file.temporaryPath(), bytes));
        QVERIFY(file.exists());
        QCOMPARE(file.read(), QList<PieceTextsFile::Entry>{entry});
        QVERIFY(writeAll(file.path(), "{not json"));
        QVERIFY_THROWS_EXCEPTION(JsonError, file.read());
    }

    // A whole temporary file beside an older complete one is the later
    // write, cut before its rename: it is read, and put aside in the file's
    // place. One older than the file is not read.
    void aWholeTemporaryNewerThanTheFileIsRead_data()
    {
        QTest::addColumn<bool>("temporaryIsNewer");
        QTest::newRow("the temporary is newer") << true;
        QTest::newRow("the file is newer") << false;
    }

    void aWholeTemporaryNewerThanTheFileIsRead()
    {
        QFETCH(bool, temporaryIsNewer);
        const PieceTextsFile file(store(), textsLayout, FileManager(QString()));
        const PieceTextsFile::Entry older{QUuid::createUuid(), std::nullopt, QStringLiteral("Typed")};
        const PieceTextsFile::Entry later{older.projectID, std::nullopt, QStringLiteral("Typed, and more")};
        file.write({later});
        const QByteArray laterBytes = readAll(file.path());
        file.write({older});
        QVERIFY(writeAll(file.temporaryPath(), laterBytes));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QVERIFY(setModified(file.path(), temporaryIsNewer ? now.addSecs(-60) : now));
        QVERIFY(setModified(file.temporaryPath(), temporaryIsNewer ? now : now.addSecs(-60)));
        QCOMPARE(file.read(), QList<PieceTextsFile::Entry>{temporaryIsNewer ? later : older});
        const QByteArray readBytes = readAll(temporaryIsNewer ? file.temporaryPath() : file.path());
        const QString aside = file.putAside();
        QCOMPARE(readAll(aside), readBytes);
        QVERIFY(!file.exists());
    }

    // With no room for a new file, the room kept beside it is written in
    // place and takes the file's name; without that room the failure is
    // thrown.
    void theRoomKeptTakesTheTextOnAFullDisk()
    {
        const PieceTextsFile file(store(), textsLayout, FileManager(QString()), std::make_shared<NoRoomForNewFiles>());
        const QList<PieceTextsFile::Entry> entries{{QUuid::createUuid(), std::nullopt, QStringLiteral("Kept")}};
        QVERIFY_THROWS_EXCEPTION(FileError, file.write(entries));
        QVERIFY(!file.exists());
        file.reserveRoom(64 * 1024);
        QCOMPARE(QFileInfo(file.reservePath()).size(), 64 * 1024);
        file.write(entries);
        QVERIFY(!QFileInfo::exists(file.reservePath()));
        QCOMPARE(file.read(), entries);
    }

    // The file written in the room keeps the whole room, blank after the
    // text, so a later write on a disk still full is made in it; a text
    // larger than that room is refused and leaves the file as it was, and so
    // is any text when the file was written whole, with no room.
    void theFileKeepsItsRoomForTheNextWrite()
    {
        const PieceTextsFile file(store(), textsLayout, FileManager(QString()), std::make_shared<NoRoomForNewFiles>());
        const QUuid projectID = QUuid::createUuid();
        const QList<PieceTextsFile::Entry> whole{{projectID, std::nullopt, QStringLiteral("Written whole")}};
        PieceTextsFile(store(), textsLayout, FileManager(QString())).write(whole);
        QVERIFY_THROWS_EXCEPTION(FileError, file.write({{projectID, std::nullopt, QStringLiteral("Kept")}}));
        QCOMPARE(file.read(), whole);

        file.reserveRoom(64 * 1024);
        file.write({{projectID, std::nullopt, QStringLiteral("Kept")}});
        QCOMPARE(QFileInfo(file.path()).size(), 64 * 1024);
        const QList<PieceTextsFile::Entry> longer{
            {projectID, std::nullopt, QStringLiteral("Kept, and more").repeated(2000)}};
        file.write(longer);
        QCOMPARE(QFileInfo(file.path()).size(), 64 * 1024);
        QCOMPARE(file.read(), longer);
        QVERIFY(!QFileInfo::exists(file.temporaryPath()));

        QVERIFY_THROWS_EXCEPTION(FileError,
                                 file.write({{projectID, std::nullopt, QStringLiteral("Too long").repeated(9000)}}));
        QCOMPARE(file.read(), longer);
    }

    // A larger room made aside takes the room kept's name while a write on a
    // full disk uses the room kept: before the text goes in or after, the
    // text reaches the file whole and the larger room stays kept.
    void aRoomGrownDuringAWriteInTheRoomLeavesTheTextWhole_data()
    {
        QTest::addColumn<FullDiskWithAGap::Moment>("moment");
        QTest::newRow("grown before the text goes in") << FullDiskWithAGap::Moment::beforeTheBytes;
        QTest::newRow("grown before the rename") << FullDiskWithAGap::Moment::afterTheBytes;
    }

    void aRoomGrownDuringAWriteInTheRoomLeavesTheTextWhole()
    {
        QFETCH(FullDiskWithAGap::Moment, moment);
        const PieceTextsFile plain(store(), textsLayout, FileManager(QString()));
        const PieceTextsFile file(store(), textsLayout, FileManager(QString()),
                                  std::make_shared<FullDiskWithAGap>(moment, [&plain] { plain.takeRoomMadeAside(); }));
        file.reserveRoom(64 * 1024);
        file.makeRoomAside(96 * 1024);
        const QList<PieceTextsFile::Entry> entries{{QUuid::createUuid(), std::nullopt, QStringLiteral("Kept")}};
        file.write(entries);
        QCOMPARE(file.read(), entries);
        QCOMPARE(file.roomKept(), 96 * 1024);
        QVERIFY(!QFileInfo::exists(file.temporaryPath()));
    }

    // A larger room is made beside the room kept, which stays whole until
    // the new one takes its place; one the disk has no room for leaves
    // nothing behind. Released, both give their room back.
    void aLargerRoomIsMadeBesideTheRoomKept()
    {
        const PieceTextsFile file(store(), textsLayout, FileManager(QString()), std::make_shared<RoomUpTo>(96 * 1024));
        file.reserveRoom(32 * 1024);
        QVERIFY_THROWS_EXCEPTION(FileError, file.makeRoomAside(128 * 1024));
        QVERIFY(!QFileInfo::exists(file.roomAsidePath()));
        QCOMPARE(file.roomKept(), 32 * 1024);

        file.makeRoomAside(64 * 1024);
        QCOMPARE(file.roomKept(), 32 * 1024);
        QCOMPARE(QFileInfo(file.roomAsidePath()).size(), 64 * 1024);
        file.takeRoomMadeAside();
        QCOMPARE(file.roomKept(), 64 * 1024);
        QVERIFY(!QFileInfo::exists(file.roomAsidePath()));

        file.makeRoomAside(96 * 1024);
        QVERIFY(file.releaseRoom());
        QCOMPARE(file.roomKept(), 0);
        QVERIFY(!QFileInfo::exists(file.roomAsidePath()));
        QVERIFY(!file.releaseRoom());
    }

    // A file written in the room, removed, becomes the room kept when at
    // least as large as it, or when none is kept; a file written whole, and
    // one smaller than the room kept, goes and leaves the room kept as it
    // was.
    void aRemovedFileBecomesTheRoom_data()
    {
        QTest::addColumn<bool>("inTheRoom");
        QTest::addColumn<qint64>("roomMadeSince");
        QTest::addColumn<qint64>("kept");
        QTest::newRow("in the room, none kept") << true << qint64(0) << qint64(64 * 1024);
        QTest::newRow("in the room, a smaller room kept") << true << qint64(32 * 1024) << qint64(64 * 1024);
        QTest::newRow("in the room, a larger room kept") << true << qint64(96 * 1024) << qint64(96 * 1024);
        QTest::newRow("written whole") << false << qint64(32 * 1024) << qint64(32 * 1024);
    }

    void aRemovedFileBecomesTheRoom()
    {
        QFETCH(bool, inTheRoom);
        QFETCH(qint64, roomMadeSince);
        QFETCH(qint64, kept);
        const PieceTextsFile plain(store(), textsLayout, FileManager(QString()));
        const PieceTextsFile fullDisk(store(), textsLayout, FileManager(QString()),
                                      std::make_shared<NoRoomForNewFiles>());
        const QList<PieceTextsFile::Entry> entries{{QUuid::createUuid(), std::nullopt, QStringLiteral("Kept")}};
        if (inTheRoom) {
            fullDisk.reserveRoom(64 * 1024);
            fullDisk.write(entries);
        } else {
            plain.write(entries);
        }
        if (roomMadeSince > 0)
            plain.reserveRoom(roomMadeSince);
        plain.removeKeepingItsRoom();
        QVERIFY(!plain.exists());
        QVERIFY(!QFileInfo::exists(plain.temporaryPath()));
        QCOMPARE(plain.roomKept(), kept);
    }

    // A file put aside keeps its bytes in the folder "Undecodable" beside
    // the store, under a name of its own each time; where that folder cannot
    // be made, beside the store, out of the file's place all the same.
    void aFilePutAsideKeepsItsBytes_data()
    {
        QTest::addColumn<bool>("folderMade");
        QTest::newRow("in its folder") << true;
        QTest::newRow("its folder cannot be made") << false;
    }

    void aFilePutAsideKeepsItsBytes()
    {
        QFETCH(bool, folderMade);
        const PieceTextsFile file(store(), textsLayout, FileManager(QString()));
        const QString folder = m_dir.filePath(QStringLiteral("Undecodable"));
        if (!folderMade)
            QVERIFY(writeAll(folder, "in the folder's place"));
        QStringList kept;
        for (const QByteArray &bytes : {QByteArray("first"), QByteArray("second")}) {
            QVERIFY(writeAll(file.path(), bytes));
            kept.append(file.putAside());
            QVERIFY(!QFileInfo::exists(file.path()));
            QCOMPARE(readAll(kept.last()), bytes);
            QCOMPARE(QFileInfo(kept.last()).absolutePath(), folderMade ? folder : m_dir.path());
        }
        QVERIFY(kept.first() != kept.last());
    }
};

QTEST_MAIN(TestPieceTextsFile)
#include "tst_piece_texts_file.moc"
