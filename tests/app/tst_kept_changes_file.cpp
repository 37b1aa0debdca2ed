#include "AtomicWriteWithNoRoom.h"
#include "CutWrites.h"
#include "TestFolders.h"
#include "app/KeptChangesFile.h"
#include "app/KeptChangesFile_p.h"
#include "core/JsonError.h"
#include "core/Uuid.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <limits>

using namespace scrivet;
using namespace scrivet::test;

namespace {

bool setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
}

const KeptChangesFile::Layout textsLayout{.fileName = QStringLiteral("texts.json"),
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
    void writeAt(const QString &path, qint64 offset, const QByteArray &bytes) const override
    {
        m_disk->writeAt(path, offset, bytes);
    }

private:
    qint64 m_room;
    std::shared_ptr<const SideFileWrites> m_disk = SideFileWrites::disk(FileManager(QString()));
};

// The real disk, but for the atomic write, which finds no room.
class NoRoomForNewFiles final : public SideFileWrites {
public:
    void writeAtomically(const QByteArray &, const QString &destination) const override
    {
        writeAtomicallyWithNoRoom(destination);
    }
    void reserve(const QString &path, qint64 size) const override { m_disk->reserve(path, size); }
    void writeAt(const QString &path, qint64 offset, const QByteArray &bytes) const override
    {
        m_disk->writeAt(path, offset, bytes);
    }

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
    // The copy goes in at the room's start, after the headers are blanked.
    void writeAt(const QString &path, qint64 offset, const QByteArray &bytes) const override
    {
        const bool copy = offset == 0 && !bytes.trimmed().isEmpty();
        if (copy && m_moment == Moment::beforeTheBytes)
            m_during();
        m_noRoom.writeAt(path, offset, bytes);
        if (copy && m_moment == Moment::afterTheBytes)
            m_during();
    }

private:
    Moment m_moment;
    std::function<void()> m_during;
    NoRoomForNewFiles m_noRoom;
};

// What follows a file linked aside.
enum class LinkedThen { writeOnAFullDisk, removeKeepingItsRoom, write, settleRoom };

// How a copy is written when its write is cut.
enum class CopyWay { atomically, inTheRoomsSecondHalf, inTheRoomsFirstHalf, takingTheRoom };
// Where the write of a copy is cut.
enum class CopyCut { inTheBlankBeforeIt, inTheHeader, atTheHeadersEnd, inTheText, beforeItsEnd, atItsEnd };

const QUuid copiedPiece = QUuid::createUuid();

// Texts of a piece that differ only at the writer's edit, the first longer
// than the others.
QString copiedText(int version)
{
    const QString start = QStringLiteral("The gulls watched ");
    const QString end = QStringLiteral(" the boats as they came in, one by one, at dusk.").repeated(40);
    switch (version) {
    case 0: return start + QStringLiteral("and waited for, and counted") + end + end;
    case 1: return start + QStringLiteral("counted") + end;
    default: return start + QStringLiteral("recounted") + end;
    }
}

QList<KeptChangesFile::Entry> copiedEntries(int version)
{
    return {{copiedPiece, std::nullopt, copiedText(version)}};
}

// The JSON of a file that holds the text for the copied piece.
QByteArray textsJson(const QString &text)
{
    return "{\"texts\": [{\"projectID\": \"" + uuidText(copiedPiece).toUtf8() + "\", \"text\": \"" + text.toUtf8() +
        "\"}]}";
}

// A copy planted whole in the file or its temporary file: at the file's
// start, at the half of a file of `plantedRoom` bytes, or in the temporary
// file.
struct PlantedCopy {
    enum class Place { fileStart, fileHalf, temporary };
    Place place;
    quint64 sequence;
    QByteArray json;
};

constexpr qint64 plantedRoom = 8 * 1024;

bool plant(const KeptChangesFile &file, const QList<PlantedCopy> &copies)
{
    const bool room =
        std::ranges::any_of(copies, [](const PlantedCopy &copy) { return copy.place == PlantedCopy::Place::fileHalf; });
    QByteArray bytes = room ? QByteArray(plantedRoom, '\0') : QByteArray();
    for (const PlantedCopy &copy : copies) {
        const QByteArray planted = detail::keptChangesCopy(copy.sequence, copy.json);
        switch (copy.place) {
        case PlantedCopy::Place::fileStart: bytes = room ? bytes.replace(0, planted.size(), planted) : planted; break;
        case PlantedCopy::Place::fileHalf: bytes.replace(plantedRoom / 2, planted.size(), planted); break;
        case PlantedCopy::Place::temporary:
            if (!writeAll(file.temporaryPath(), planted))
                return false;
            break;
        }
    }
    return bytes.isEmpty() || writeAll(file.path(), bytes);
}

} // namespace

class TestKeptChangesFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString store() const { return m_dir.filePath(QStringLiteral("scrivet.store")); }

    // The copy of the entries a write puts in the file, written elsewhere.
    static QByteArray copyOf(const QList<KeptChangesFile::Entry> &entries)
    {
        QTemporaryDir elsewhere;
        const KeptChangesFile file(elsewhere.filePath(QStringLiteral("scrivet.store")), textsLayout,
                                   FileManager(QString()));
        file.write(entries);
        return readAll(file.path());
    }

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
        const KeptChangesFile file(store(), textsLayout, FileManager(QString()));
        const QList<KeptChangesFile::Entry> written{
            {QUuid::createUuid(), QUuid::createUuid(), QStringLiteral("One \u201cquoted\u201d\n\nTwo / three"),
             QStringLiteral("conceptNote")},
            {QUuid::createUuid(), std::nullopt, QStringLiteral("Without a prompt or a name")},
        };
        file.write(written);
        const KeptChangesFile::Contents contents = file.readContents();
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
        const KeptChangesFile file(store(), textsLayout, FileManager(QString()));
        QVERIFY(writeAll(file.path(), json));
        const KeptChangesFile::Contents contents = file.readContents();
        QCOMPARE(contents.entries.size(), read);
        QCOMPARE(contents.skippedSome, skipped);
    }

    // A write cut before its rename is read from its temporary file when its
    // copy is whole. One cut short is never read as whole: with no file
    // there, nothing whole is, and it is put aside as it is.
    void theTemporaryOfACutWriteIsRead()
    {
        const KeptChangesFile file(store(), textsLayout, FileManager(QString()));
        const KeptChangesFile::Entry entry{QUuid::createUuid(), std::nullopt, QStringLiteral("Typed")};
        file.write({entry});
        const QByteArray bytes = readAll(file.path());
        QVERIFY(QFile::remove(file.path()));
        QVERIFY(writeAll(file.temporaryPath(), bytes));
        QVERIFY(file.exists());
        QCOMPARE(file.read(), QList<KeptChangesFile::Entry>{entry});
        QCOMPARE(file.readContents().readFrom, file.temporaryPath());

        QVERIFY(writeAll(file.temporaryPath(), bytes.left(bytes.size() - 3)));
        QVERIFY(!file.exists());
        QVERIFY_THROWS_EXCEPTION(JsonError, file.read());
        QCOMPARE(readAll(file.putAside()), bytes.left(bytes.size() - 3));
        QVERIFY(writeAll(file.path(), "{not json"));
        QVERIFY_THROWS_EXCEPTION(JsonError, file.read());
    }

    // A copy whose write is cut anywhere (in the atomic write's temporary
    // file, in either half of the room, in the room as it takes the file's
    // place) is never read, nor a text spliced from it and the copy before:
    // the copy before comes back, and the cut is told. A write cut at its
    // copy's end, or before it began the copy, is no cut copy.
    void aCutCopyIsNeverRead_data()
    {
        QTest::addColumn<CopyWay>("way");
        QTest::addColumn<CopyCut>("cut");
        const QList<std::pair<const char *, CopyWay>> ways{{"atomically", CopyWay::atomically},
                                                           {"in the room's second half", CopyWay::inTheRoomsSecondHalf},
                                                           {"in the room's first half", CopyWay::inTheRoomsFirstHalf},
                                                           {"taking the room", CopyWay::takingTheRoom}};
        const QList<std::pair<const char *, CopyCut>> cuts{{"in the header", CopyCut::inTheHeader},
                                                           {"at the header's end", CopyCut::atTheHeadersEnd},
                                                           {"in the text", CopyCut::inTheText},
                                                           {"before its end", CopyCut::beforeItsEnd},
                                                           {"at its end", CopyCut::atItsEnd}};
        for (const auto &[wayName, way] : ways) {
            for (const auto &[cutName, cut] : cuts)
                QTest::addRow("%s, cut %s", wayName, cutName) << way << cut;
        }
        QTest::newRow("taking the room, cut before the copy") << CopyWay::takingTheRoom << CopyCut::inTheBlankBeforeIt;
    }

    void aCutCopyIsNeverRead()
    {
        QFETCH(CopyWay, way);
        QFETCH(CopyCut, cut);
        const QByteArray copy = copyOf(copiedEntries(2));
        const qint64 header = copy.indexOf('{');
        const qint64 blank = way == CopyWay::takingTheRoom ? 2 * header : 0;

        auto disk = std::make_shared<CutWrites>(way != CopyWay::atomically && way != CopyWay::takingTheRoom);
        const KeptChangesFile file(store(), textsLayout, FileManager(QString()), disk);
        file.reserveRoom(64 * 1024);
        if (way == CopyWay::inTheRoomsFirstHalf)
            file.write(copiedEntries(0));
        file.write(copiedEntries(1));
        disk->setFull(way != CopyWay::atomically);
        const qint64 at = [&] {
            switch (cut) {
            case CopyCut::inTheBlankBeforeIt: return header / 2;
            // In its checksum: before it the header may be the same as the
            // one written over.
            case CopyCut::inTheHeader: return blank + header - 4;
            case CopyCut::atTheHeadersEnd: return blank + header;
            case CopyCut::inTheText: return blank + copy.indexOf("recounted") + 2;
            case CopyCut::beforeItsEnd: return blank + copy.size() - 1;
            case CopyCut::atItsEnd: return blank + copy.size();
            }
            return qint64(0);
        }();
        disk->cutAfter(at);
        QVERIFY_THROWS_EXCEPTION(KilledDuringTheWrite, file.write(copiedEntries(2)));

        const KeptChangesFile::Contents contents = file.readContents();
        const bool copyWhole = cut == CopyCut::atItsEnd;
        QCOMPARE(contents.entries, copiedEntries(copyWhole ? 2 : 1));
        QCOMPARE(contents.newestTorn, !copyWhole && cut != CopyCut::inTheBlankBeforeIt);
    }

    // Copy after copy on a full disk goes into the room's halves in turn,
    // each written up to its end only, and each write cut short leaves the
    // copy before it to be read; the next write is whole again.
    void aFullDiskKeepsTheCopyBeforeEachWrite()
    {
        auto disk = std::make_shared<CutWrites>(true);
        const KeptChangesFile file(store(), textsLayout, FileManager(QString()), disk);
        file.reserveRoom(64 * 1024);
        const auto version = [](int n) {
            return QList<KeptChangesFile::Entry>{
                {copiedPiece, std::nullopt, copiedText(n % 2 + 1).repeated(n % 3 + 1)}};
        };
        file.write(version(0));
        disk->takeWrittenInPlace();
        for (int n = 1; n <= 6; ++n) {
            disk->cutAfter(100 + 211 * n);
            QVERIFY_THROWS_EXCEPTION(KilledDuringTheWrite, file.write(version(n)));
            KeptChangesFile::Contents contents = file.readContents();
            QCOMPARE(contents.entries, version(n - 1));
            QVERIFY(contents.newestTorn);
            disk->takeWrittenInPlace();

            file.write(version(n));
            contents = file.readContents();
            QCOMPARE(contents.entries, version(n));
            QVERIFY(!contents.newestTorn);
            QCOMPARE(disk->takeWrittenInPlace(), qint64(copyOf(version(n)).size()));
            QCOMPARE(QFileInfo(file.path()).size(), 64 * 1024);
        }
        // What an atomic write cut earlier left beside the file is older
        // than the next copy in the room, and goes with it.
        const QByteArray cutEarlier = copyOf(version(7)).left(300);
        QVERIFY(writeAll(file.temporaryPath(), cutEarlier));
        QVERIFY(file.readContents().newestTorn);
        file.write(version(7));
        QCOMPARE(file.readContents().entries, version(7));
        QVERIFY(!file.readContents().newestTorn);
        QVERIFY(!QFileInfo::exists(file.temporaryPath()));
    }

    // An atomic write cut before its rename leaves the newest whole copy in
    // its temporary file. The next write, on a full disk, never goes through
    // that file: failed for want of room, or cut in the room kept or in the
    // file's own room, it leaves that copy to be read; after the next launch
    // it is written whole in a room as large as before.
    void aWholeCopyInTheTemporaryFileOutlivesTheNextWrite_data()
    {
        QTest::addColumn<QString>("room");
        QTest::newRow("no room kept") << QStringLiteral("none");
        QTest::newRow("the room kept") << QStringLiteral("kept");
        QTest::newRow("the file is a room") << QStringLiteral("file");
    }

    void aWholeCopyInTheTemporaryFileOutlivesTheNextWrite()
    {
        QFETCH(QString, room);
        auto disk = std::make_shared<CutWrites>();
        const KeptChangesFile file(store(), textsLayout, FileManager(QString()), disk);
        if (room != QStringLiteral("none"))
            file.reserveRoom(64 * 1024);
        disk->setFull(room == QStringLiteral("file"));
        file.write(copiedEntries(0));
        disk->setFull(false);
        disk->cutAfter(copyOf(copiedEntries(1)).size());
        QVERIFY_THROWS_EXCEPTION(KilledDuringTheWrite, file.write(copiedEntries(1)));
        QCOMPARE(file.readContents().readFrom, file.temporaryPath());

        disk->setFull(true);
        if (room == QStringLiteral("none")) {
            QVERIFY_THROWS_EXCEPTION(FileError, file.write(copiedEntries(2)));
        } else {
            disk->cutAfter(2 * copyOf(copiedEntries(2)).indexOf('{') + 10);
            QVERIFY_THROWS_EXCEPTION(KilledDuringTheWrite, file.write(copiedEntries(2)));
        }
        QCOMPARE(file.readContents().entries, copiedEntries(1));
        if (room == QStringLiteral("none"))
            return;
        // As the next launch finds it.
        file.settleRoomLeftAside();
        file.write(copiedEntries(2));
        QCOMPARE(file.readContents().entries, copiedEntries(2));
        QCOMPARE(QFileInfo(file.path()).size(), 64 * 1024);
    }

    // A file an earlier build wrote, its JSON alone (blank after it where it
    // kept a room), is still read; so is its temporary file when whole and
    // newer than the file. The next write replaces it with a copy.
    void anEarlierBuildsFileIsRead_data()
    {
        QTest::addColumn<int>("blankAfter");
        QTest::newRow("its JSON alone") << 0;
        QTest::newRow("blank after it") << 64 * 1024;
    }

    void anEarlierBuildsFileIsRead()
    {
        QFETCH(int, blankAfter);
        const KeptChangesFile file(store(), textsLayout, FileManager(QString()));
        const QByteArray json = "{\n    \"texts\": [{\"projectID\": \"" + uuidText(copiedPiece).toUtf8() +
            "\", \"text\": \"Typed before\"}]\n}\n";
        QVERIFY(writeAll(file.path(), json + QByteArray(blankAfter, ' ')));
        const QList<KeptChangesFile::Entry> before{{copiedPiece, std::nullopt, QStringLiteral("Typed before")}};
        QCOMPARE(file.read(), before);
        file.write(copiedEntries(1));
        QCOMPARE(file.read(), copiedEntries(1));
    }

    // An earlier build's whole temporary file beside an older complete one
    // is the later write, cut before its rename: it is read, and put aside in
    // the file's place. One older than the file is not read.
    void aWholeTemporaryNewerThanTheFileIsRead_data()
    {
        QTest::addColumn<bool>("temporaryIsNewer");
        QTest::newRow("the temporary is newer") << true;
        QTest::newRow("the file is newer") << false;
    }

    void aWholeTemporaryNewerThanTheFileIsRead()
    {
        QFETCH(bool, temporaryIsNewer);
        const KeptChangesFile file(store(), textsLayout, FileManager(QString()));
        const KeptChangesFile::Entry older{QUuid::createUuid(), std::nullopt, QStringLiteral("Typed")};
        const KeptChangesFile::Entry later{older.projectID, std::nullopt, QStringLiteral("Typed, and more")};
        const auto earlierBuilds = [](const KeptChangesFile::Entry &entry) {
            return QByteArray("{\"texts\": [{\"projectID\": \"" + uuidText(entry.projectID).toUtf8() +
                              "\", \"text\": \"" + entry.text.toUtf8() + "\"}]}");
        };
        QVERIFY(writeAll(file.path(), earlierBuilds(older)));
        QVERIFY(writeAll(file.temporaryPath(), earlierBuilds(later)));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QVERIFY(setModified(file.path(), temporaryIsNewer ? now.addSecs(-60) : now));
        QVERIFY(setModified(file.temporaryPath(), temporaryIsNewer ? now : now.addSecs(-60)));
        QCOMPARE(file.read(), QList<KeptChangesFile::Entry>{temporaryIsNewer ? later : older});
        const QByteArray readBytes = readAll(temporaryIsNewer ? file.temporaryPath() : file.path());
        const QString aside = file.putAside();
        QCOMPARE(readAll(aside), readBytes);
        QVERIFY(!file.exists());
    }

    // An earlier build's write cut before its rename, its JSON cut short, is
    // told as cut: alone, nothing whole is read and it is put aside as it
    // is; beside an older file of that build, the file is read and the cut
    // told. Neither it nor a whole one older than a file of this build ever
    // becomes the room kept.
    void anEarlierBuildsCutWriteIsTold_data()
    {
        QTest::addColumn<QString>("beside");
        QTest::addColumn<bool>("cut");
        QTest::newRow("cut, alone") << QString() << true;
        QTest::newRow("cut, beside an older file of that build") << QStringLiteral("earlier") << true;
        QTest::newRow("whole, beside a file of this build") << QStringLiteral("this") << false;
    }

    void anEarlierBuildsCutWriteIsTold()
    {
        QFETCH(QString, beside);
        QFETCH(bool, cut);
        const KeptChangesFile file(store(), textsLayout, FileManager(QString()));
        const QByteArray temporary =
            cut ? textsJson(QStringLiteral("Newer")).chopped(4) : textsJson(QStringLiteral("Newer"));
        QVERIFY(writeAll(file.temporaryPath(), temporary));
        if (beside == QStringLiteral("earlier")) {
            QVERIFY(writeAll(file.path(), textsJson(QStringLiteral("Older"))));
            QVERIFY(setModified(file.path(), QDateTime::currentDateTimeUtc().addSecs(-60)));
        } else if (beside == QStringLiteral("this")) {
            QVERIFY(writeAll(file.path(), detail::keptChangesCopy(1, textsJson(QStringLiteral("Older")))));
        }
        file.settleRoomLeftAside();
        QCOMPARE(file.roomKept(), 0);
        QCOMPARE(readAll(file.temporaryPath()), temporary);
        if (beside.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(JsonError, file.readContents());
            QCOMPARE(readAll(file.putAside()), temporary);
            return;
        }
        const KeptChangesFile::Contents contents = file.readContents();
        QCOMPARE(contents.entries,
                 (QList<KeptChangesFile::Entry>{{copiedPiece, std::nullopt, QStringLiteral("Older")}}));
        QCOMPARE(contents.newestTorn, cut);
    }

    // With no room for a new file, the room kept beside it is written in
    // place and takes the file's name; without that room the failure is
    // thrown.
    void theRoomKeptTakesTheTextOnAFullDisk()
    {
        const KeptChangesFile file(store(), textsLayout, FileManager(QString()), std::make_shared<NoRoomForNewFiles>());
        const QList<KeptChangesFile::Entry> entries{{QUuid::createUuid(), std::nullopt, QStringLiteral("Kept")}};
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
        const KeptChangesFile file(store(), textsLayout, FileManager(QString()), std::make_shared<NoRoomForNewFiles>());
        const QUuid projectID = QUuid::createUuid();
        const QList<KeptChangesFile::Entry> whole{{projectID, std::nullopt, QStringLiteral("Written whole")}};
        KeptChangesFile(store(), textsLayout, FileManager(QString())).write(whole);
        QVERIFY_THROWS_EXCEPTION(FileError, file.write({{projectID, std::nullopt, QStringLiteral("Kept")}}));
        QCOMPARE(file.read(), whole);

        file.reserveRoom(64 * 1024);
        file.write({{projectID, std::nullopt, QStringLiteral("Kept")}});
        QCOMPARE(QFileInfo(file.path()).size(), 64 * 1024);
        const QList<KeptChangesFile::Entry> longer{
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
        const KeptChangesFile plain(store(), textsLayout, FileManager(QString()));
        const KeptChangesFile file(store(), textsLayout, FileManager(QString()),
                                   std::make_shared<FullDiskWithAGap>(moment, [&plain] { plain.takeRoomMadeAside(); }));
        file.reserveRoom(64 * 1024);
        file.makeRoomAside(96 * 1024);
        const QList<KeptChangesFile::Entry> entries{{QUuid::createUuid(), std::nullopt, QStringLiteral("Kept")}};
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
        const KeptChangesFile file(store(), textsLayout, FileManager(QString()), std::make_shared<RoomUpTo>(96 * 1024));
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
        const KeptChangesFile plain(store(), textsLayout, FileManager(QString()));
        const KeptChangesFile fullDisk(store(), textsLayout, FileManager(QString()),
                                       std::make_shared<NoRoomForNewFiles>());
        const QList<KeptChangesFile::Entry> entries{{QUuid::createUuid(), std::nullopt, QStringLiteral("Kept")}};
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

    // A room that was the file before still holds its copies, numbered
    // higher than those of the file written since: a write in it cut before
    // its copy goes in reads the file's copy, never one of the room's.
    void aRoomThatWasTheFileGivesNoOlderCopy()
    {
        auto disk = std::make_shared<CutWrites>(true);
        const KeptChangesFile file(store(), textsLayout, FileManager(QString()), disk);
        file.reserveRoom(64 * 1024);
        for (int n = 0; n < 4; ++n)
            file.write(copiedEntries(0));
        file.removeKeepingItsRoom();
        QCOMPARE(file.roomKept(), 64 * 1024);
        disk->setFull(false);
        file.write(copiedEntries(1));
        disk->setFull(true);
        const qint64 header = copyOf(copiedEntries(2)).indexOf('{');
        for (const qint64 cut : {header, 2 * header}) {
            disk->cutAfter(cut);
            QVERIFY_THROWS_EXCEPTION(KilledDuringTheWrite, file.write(copiedEntries(2)));
            QCOMPARE(file.readContents().entries, copiedEntries(1));
        }
    }

    // Of the whole copies planted, the newest that decodes is read: the
    // numbers go on from the highest to 0, and one newer that does not
    // decode is skipped and told. Put aside, the file and its temporary
    // file leave no whole copy behind, nor remove one.
    void theNewestCopyThatDecodesIsRead_data()
    {
        using Place = PlantedCopy::Place;
        QTest::addColumn<QList<PlantedCopy>>("planted");
        QTest::addColumn<QString>("read");
        QTest::addColumn<bool>("skipped");
        constexpr quint64 highest = std::numeric_limits<quint64>::max();
        const QByteArray older = textsJson(QStringLiteral("Older"));
        const QByteArray newer = textsJson(QStringLiteral("Newer"));
        const QByteArray cut = older.first(older.size() - 4);
        QTest::newRow("past the highest, in the room's second half")
            << QList<PlantedCopy>{{Place::fileStart, highest, older}, {Place::fileHalf, 0, newer}}
            << QStringLiteral("Newer") << false;
        QTest::newRow("past the highest, in the room's first half")
            << QList<PlantedCopy>{{Place::fileStart, 0, newer}, {Place::fileHalf, highest, older}}
            << QStringLiteral("Newer") << false;
        QTest::newRow("past the highest, in the temporary file")
            << QList<PlantedCopy>{{Place::fileStart, highest, older}, {Place::temporary, 0, newer}}
            << QStringLiteral("Newer") << false;
        QTest::newRow("at the highest") << QList<PlantedCopy>{{Place::fileStart, highest - 1, older},
                                                              {Place::fileHalf, highest, newer}}
                                        << QStringLiteral("Newer") << false;
        QTest::newRow("a newer copy that does not parse, in the temporary file")
            << QList<PlantedCopy>{{Place::fileStart, 1, older}, {Place::temporary, 2, cut}} << QStringLiteral("Older")
            << true;
        QTest::newRow("a newer copy that does not parse, in the room's second half")
            << QList<PlantedCopy>{{Place::fileStart, 1, older}, {Place::fileHalf, 2, cut}} << QStringLiteral("Older")
            << true;
        QTest::newRow("a newer copy without texts, in the temporary file")
            << QList<PlantedCopy>{{Place::fileStart, 1, older}, {Place::temporary, 2, QByteArray("{\"drafts\": []}")}}
            << QStringLiteral("Older") << true;
        QTest::newRow("no copy that parses")
            << QList<PlantedCopy>{{Place::fileStart, 1, cut}, {Place::temporary, 2, cut}} << QString() << false;
    }

    void theNewestCopyThatDecodesIsRead()
    {
        QFETCH(QList<PlantedCopy>, planted);
        QFETCH(QString, read);
        QFETCH(bool, skipped);
        const KeptChangesFile file(store(), textsLayout, FileManager(QString()));
        QVERIFY(plant(file, planted));
        QString readFrom;
        if (read.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(JsonError, file.readContents());
        } else {
            const KeptChangesFile::Contents contents = file.readContents();
            QCOMPARE(contents.entries, (QList<KeptChangesFile::Entry>{{copiedPiece, std::nullopt, read}}));
            QCOMPARE(contents.skippedSome, skipped);
            QVERIFY(!contents.newestTorn);
            readFrom = contents.readFrom;
        }

        file.putAside(readFrom);
        QVERIFY(!QFileInfo::exists(file.path()));
        QVERIFY(!QFileInfo::exists(file.temporaryPath()));
        QByteArray keptAside;
        const QDir aside(m_dir.filePath(QStringLiteral("Undecodable")));
        for (const QString &name : aside.entryList(QDir::Files))
            keptAside += readAll(aside.filePath(name));
        for (const PlantedCopy &copy : planted)
            QVERIFY2(keptAside.contains(detail::keptChangesCopy(copy.sequence, copy.json)), copy.json.constData());
    }

    // Copy after copy written on a full disk after one numbered at the
    // highest comes after the one before.
    void copiesWrittenPastTheHighestNumberComeAfterIt()
    {
        const KeptChangesFile file(store(), textsLayout, FileManager(QString()), std::make_shared<NoRoomForNewFiles>());
        QByteArray room(64 * 1024, '\0');
        const QByteArray highest =
            detail::keptChangesCopy(std::numeric_limits<quint64>::max(), textsJson(QStringLiteral("Older")));
        QVERIFY(writeAll(file.path(), room.replace(0, highest.size(), highest)));
        for (int version = 0; version < 3; ++version) {
            file.write(copiedEntries(version));
            QCOMPARE(file.read(), copiedEntries(version));
        }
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
        const KeptChangesFile file(store(), textsLayout, FileManager(QString()));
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

    // A file linked aside stays in its place too, until it is put aside:
    // then under the name it was linked at, the only one it has there.
    void aFileLinkedAsideIsPutAsideUnderTheSameName()
    {
        const KeptChangesFile file(store(), textsLayout, FileManager(QString()));
        QVERIFY(writeAll(file.path(), "read in part"));
        const QString linked = file.linkAside();
        QCOMPARE(readAll(file.path()), QByteArray("read in part"));
        QCOMPARE(readAll(linked), QByteArray("read in part"));
        QCOMPARE(file.putAside(), linked);
        QVERIFY(!QFileInfo::exists(file.path()));
        QCOMPARE(QDir(QFileInfo(linked).absolutePath()).entryList(QDir::Files),
                 QStringList{QFileInfo(linked).fileName()});
    }

    // What a file linked aside keeps there never changes: a write on a full
    // disk goes into the room kept, never into a room the file is; the
    // temporary file kept aside too loses only its name here to the next
    // write; and neither becomes the room kept, which grows and is written
    // into.
    void whatAFileLinkedAsideKeepsNeverChanges_data()
    {
        using Place = PlantedCopy::Place;
        QTest::addColumn<QList<PlantedCopy>>("planted");
        QTest::addColumn<LinkedThen>("then");
        const QByteArray older = textsJson(QStringLiteral("Older"));
        const QByteArray newer = "{\"texts\": [], \"drafts\": []}";
        const QList<PlantedCopy> room{{Place::fileStart, 2, newer}, {Place::fileHalf, 1, older}};
        const QList<PlantedCopy> temporary{{Place::fileStart, 2, newer}, {Place::temporary, 1, older}};
        QTest::newRow("the file a room, written on a full disk") << room << LinkedThen::writeOnAFullDisk;
        QTest::newRow("the file a room, removed keeping its room") << room << LinkedThen::removeKeepingItsRoom;
        QTest::newRow("an older copy in the temporary file, written") << temporary << LinkedThen::write;
        QTest::newRow("an older copy in the temporary file, room settled") << temporary << LinkedThen::settleRoom;
    }

    void whatAFileLinkedAsideKeepsNeverChanges()
    {
        QFETCH(QList<PlantedCopy>, planted);
        QFETCH(LinkedThen, then);
        const KeptChangesFile file(store(), textsLayout, FileManager(QString()), std::make_shared<NoRoomForNewFiles>());
        QVERIFY(plant(file, planted));
        file.linkAside();
        const QDir folder(m_dir.filePath(QStringLiteral("Undecodable")));
        QHash<QString, QByteArray> kept;
        for (const QString &name : folder.entryList(QDir::Files))
            kept.insert(name, readAll(folder.filePath(name)));
        QCOMPARE(kept.size(), QFileInfo::exists(file.temporaryPath()) ? 2 : 1);
        switch (then) {
        case LinkedThen::writeOnAFullDisk: file.reserveRoom(plantedRoom); break;
        case LinkedThen::removeKeepingItsRoom: file.removeKeepingItsRoom(); break;
        case LinkedThen::write:
            KeptChangesFile(store(), textsLayout, FileManager(QString())).write(copiedEntries(1));
            break;
        case LinkedThen::settleRoom:
            file.settleRoomLeftAside();
            file.reserveRoom(plantedRoom);
            break;
        }
        // The next copies on a full disk, into whatever room there is.
        for (int version = 1; version <= 2; ++version) {
            try {
                file.write(copiedEntries(version));
            } catch (const FileError &) {
            }
        }
        for (const QString &name : kept.keys())
            QCOMPARE(readAll(folder.filePath(name)), kept.value(name));
    }
};

QTEST_MAIN(TestKeptChangesFile)
#include "tst_kept_changes_file.moc"
