/*
 * Tests a reader of compound files, the container of named streams behind old Word documents, on
 * containers built byte by byte and on a fixture written by LibreOffice. compoundFile() puts
 * header, allocation table, directory and streams at predictable places, so a damage test can
 * overwrite a known offset. Damage to the container has to make open() fail, while damage to one
 * stream has to show when rootStream() reads it. The offsets in the stream mutations hold for
 * twoStreams in 512-byte sectors and have to change along with that layout.
 */
#include "WordPackages.h"
#include "word/reader/CompoundFile.h"

#include <QTest>
#include <QtEndian>

#include <functional>

using namespace scrivet;
using Mutation = std::function<void(QByteArray &)>;
namespace {

constexpr quint32 endOfChain = 0xFFFFFFFE;
constexpr quint32 freeSector = 0xFFFFFFFF;
// Same bits as freeSector, but used in a directory entry's sibling and child links, where it says
// that there is no such entry.
constexpr quint32 noStream = 0xFFFFFFFF;

void put16(QByteArray &bytes, qsizetype at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

void put32(QByteArray &bytes, qsizetype at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

struct Stream {
    QString name;
    QByteArray data;
};

// A compound file with sectors of 2^shift bytes: sector 0 the allocation
// table, sector 1 the directory, then each stream in sectors of its own.
// The mini stream is switched off, so every stream lies in whole sectors.
// The root's children are linked through their right siblings.
QByteArray compoundFile(int shift, const QList<Stream> &streams)
{
    const qsizetype sector = qsizetype(1) << shift;
    // Slots 0 and 1 describe the table's own sector and the one-sector directory, so the first
    // stream starts in sector 2.
    std::vector<quint32> fat{0xFFFFFFFD, endOfChain};
    std::vector<quint32> starts;
    for (const Stream &stream : streams) {
        // Rounds up to whole sectors: 5000 bytes in 512-byte sectors take (5000 + 511) / 512 = 10,
        // and an empty stream takes none.
        const auto count = (stream.data.size() + sector - 1) / sector;
        starts.push_back(count ? quint32(fat.size()) : endOfChain);
        // While a slot is being added, fat.size() is still that sector's own number, so the next
        // sector is one more. Ten sectors starting at 2 become the chain 2, 3 and so on up to 11.
        for (qsizetype i = 0; i < count; ++i)
            fat.push_back(i + 1 < count ? quint32(fat.size() + 1) : endOfChain);
    }
    // One sector more than the table describes, because the header takes up the first. With 13
    // slots and 512-byte sectors the file is 7168 bytes.
    QByteArray file(sector * qsizetype(fat.size() + 1), '\0');
    file.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    put16(file, 0x18, 0x3E);
    put16(file, 0x1A, shift == 9 ? 3 : 4);
    put16(file, 0x1C, 0xFFFE);
    put16(file, 0x1E, quint16(shift));
    put16(file, 0x20, 6);
    put32(file, 0x2C, 1);
    put32(file, 0x30, 1);
    // This cutoff of 0 is what switches the mini stream off: a stream belongs there when its size
    // is below the cutoff.
    put32(file, 0x38, 0);
    put32(file, 0x3C, endOfChain);
    put32(file, 0x44, endOfChain);
    put32(file, 0x4C, 0);
    for (int i = 1; i < 109; ++i)
        put32(file, 0x4C + i * 4, freeSector);
    // The table has to fit its single sector, which gives 128 slots at 512 bytes. Slots past the
    // last used sector are marked free.
    for (qsizetype i = 0; i < sector / 4; ++i)
        put32(file, sector + i * 4, i < qsizetype(fat.size()) ? fat[i] : freeSector);

    // Writes one 128-byte directory entry. A 512-byte sector holds four, so small sectors leave
    // room for three streams beside the root; a fourth would spill into sector 2. A name may have
    // up to 31 UTF-16 units, since its field is 64 bytes with the terminator.
    const auto entry = [&](int index, const QString &name, quint8 type, quint32 right, quint32 child, quint32 start,
                           quint64 size) {
        const qsizetype at = 2 * sector + index * 128;
        for (int c = 0; c < name.size(); ++c)
            put16(file, at + c * 2, name[c].unicode());
        // The length is in bytes and counts the terminating zero: the 12 letters of WordDocument
        // give 26.
        put16(file, at + 0x40, quint16((name.size() + 1) * 2));
        file[at + 0x42] = char(type);
        put32(file, at + 0x44, noStream);
        put32(file, at + 0x48, right);
        put32(file, at + 0x4C, child);
        put32(file, at + 0x74, start);
        qToLittleEndian(size, file.data() + at + 0x78);
    };
    entry(0, QStringLiteral("Root Entry"), 5, noStream, streams.isEmpty() ? noStream : 1, endOfChain, 0);
    for (int i = 0; i < streams.size(); ++i) {
        const quint32 right = i + 1 < streams.size() ? quint32(i + 2) : noStream;
        entry(i + 1, streams[i].name, 2, right, noStream, starts[i], quint64(streams[i].data.size()));
        if (starts[i] != endOfChain)
            file.replace((qsizetype(starts[i]) + 1) * sector, streams[i].data.size(), streams[i].data);
    }
    return file;
}

// 251 shares no factor with the sector sizes, so neighbouring sectors begin at different points of
// the pattern and a reader that mixes them up fails the comparison.
QByteArray pattern(qsizetype size, char seed)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(seed + i % 251);
    return bytes;
}

const QList<Stream> twoStreams{{QStringLiteral("WordDocument"), pattern(5000, 'a')},
                               {QStringLiteral("EncryptedPackage"), pattern(300, 'z')}};

QByteArray sample()
{
    return wordtest::fixture(QStringLiteral("sample-libreoffice.doc"));
}

} // namespace

class TestCompoundFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recognisesTheSignature()
    {
        QVERIFY(CompoundFile::hasSignature(sample()));
        QVERIFY(CompoundFile::hasSignature(compoundFile(9, {})));
        QVERIFY(!CompoundFile::hasSignature("PK\x03\x04"));
        QVERIFY(!CompoundFile::hasSignature(QByteArray("\xD0\xCF\x11\xE0", 4)));
    }

    // Small and large sectors: a sector's offset counts the header as one
    // whole sector, so large-sector files start their sectors at 4096.
    void readsRootStreams_data()
    {
        QTest::addColumn<int>("shift");
        QTest::newRow("512-byte sectors") << 9;
        QTest::newRow("4096-byte sectors") << 12;
    }

    void readsRootStreams()
    {
        QFETCH(int, shift);
        const auto file = CompoundFile::open(compoundFile(shift, twoStreams));
        QVERIFY(file);
        QCOMPARE(file->rootStream(u"WordDocument"), std::optional<QByteArray>(twoStreams[0].data));
        // Stored as EncryptedPackage, so the lookup has to ignore case.
        QCOMPARE(file->rootStream(u"encryptedpackage"), std::optional<QByteArray>(twoStreams[1].data));
        QCOMPARE(file->rootStream(u"1Table"), std::nullopt);
        QVERIFY(file->namesStream(CompoundFile::encryptedPackageStream()));
        QVERIFY(file->namesStream(u"WORDDOCUMENT"));
        // The root has a directory entry of its own but isn't a stream.
        QVERIFY(!file->namesStream(u"Root Entry"));
        QVERIFY(!file->namesStream(u"EncryptionInfo"));
    }

    void readsWhatLibreOfficeWrote()
    {
        const auto file = CompoundFile::open(sample());
        QVERIFY(file);
        const auto document = file->rootStream(u"WordDocument");
        QVERIFY(document);
        QVERIFY(document->startsWith("\xEC\xA5"));
        // A binary Word document keeps its tables in a stream with either of these names.
        QVERIFY(file->rootStream(u"1Table") || file->rootStream(u"0Table"));
        QVERIFY(!file->namesStream(CompoundFile::encryptedPackageStream()));
    }

    // A damaged container is not opened, and is never read out of bounds.
    void refusesDamagedContainers_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Mutation>("mutate");
        const QByteArray built = compoundFile(9, twoStreams);
        QTest::newRow("empty") << sample() << Mutation([](QByteArray &b) { b.clear(); });
        QTest::newRow("header only") << sample() << Mutation([](QByteArray &b) { b.truncate(512); });
        QTest::newRow("bad sector size") << sample() << Mutation([](QByteArray &b) { put16(b, 0x1E, 30); });
        QTest::newRow("bad byte order") << sample() << Mutation([](QByteArray &b) { put16(b, 0x1C, 0xFEFF); });
        QTest::newRow("allocation table sector past the end")
            << sample() << Mutation([](QByteArray &b) { put32(b, 0x4C, 0x00FFFFFF); });
        QTest::newRow("allocation table larger than the file") << sample() << Mutation([](QByteArray &b) {
            const quint32 fat = qFromLittleEndian<quint32>(b.constData() + 0x4C);
            // All 109 header slots name the same existing sector, so no slot is out of range by
            // itself.
            for (int i = 0; i < 109; ++i)
                put32(b, 0x4C + 4 * i, fat);
        });
        QTest::newRow("directory chain loops") << sample() << Mutation([](QByteArray &b) {
            const quint32 directory = qFromLittleEndian<quint32>(b.constData() + 0x30);
            const quint32 fat = qFromLittleEndian<quint32>(b.constData() + 0x4C);
            // Makes the directory's first sector its own successor. The offset is right for
            // 512-byte sectors and a directory start below 128, the range of the first table
            // sector.
            put32(b, (fat + 1) * 512 + 4 * directory, directory);
        });
        // Leaves 76 bytes of the directory, which starts at 1024: less than one entry.
        QTest::newRow("directory cut short") << built << Mutation([](QByteArray &b) { b.truncate(1100); });
        QTest::newRow("directory sector past the end")
            << built << Mutation([](QByteArray &b) { put32(b, 0x30, 0x00FFFFFF); });
        // Sector 12 holds the 300-byte second stream; its last word, past
        // the stream, points back at itself.
        QTest::newRow("extension chain loops") << built << Mutation([](QByteArray &b) {
            put32(b, 0x44, 12);
            put32(b, 13 * 512 + 508, 12);
        });
    }

    void refusesDamagedContainers()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Mutation, mutate);
        mutate(bytes);
        QVERIFY(!CompoundFile::open(bytes));
    }

    // A damaged stream is not read, while the directory still names it.
    void refusesDamagedStreams_data()
    {
        QTest::addColumn<Mutation>("mutate");
        // Stream 1 starts in sector 2 and runs through sector 11.
        QTest::newRow("chain loops") << Mutation([](QByteArray &b) { put32(b, 512 + 4 * 3, 2); });
        // Sector 3 becomes the last, so the chain gives 1024 bytes where the directory promises
        // 5000.
        QTest::newRow("chain ends early") << Mutation([](QByteArray &b) { put32(b, 512 + 4 * 3, endOfChain); });
        QTest::newRow("chain leaves the table") << Mutation([](QByteArray &b) { put32(b, 512 + 4 * 3, 0x00FFFFFF); });
        QTest::newRow("size beyond the file")
            << Mutation([](QByteArray &b) { qToLittleEndian(quint64(0xFFFFFFF0), b.data() + 1024 + 128 + 0x78); });
        // Keeps the header and sectors 0 to 4, so the directory is whole while the stream's
        // sectors 5 to 11 are gone.
        QTest::newRow("file cut inside the stream") << Mutation([](QByteArray &b) { b.truncate(512 * 6); });
    }

    void refusesDamagedStreams()
    {
        QFETCH(Mutation, mutate);
        QByteArray bytes = compoundFile(9, twoStreams);
        mutate(bytes);
        const auto file = CompoundFile::open(bytes);
        QVERIFY(file);
        QCOMPARE(file->rootStream(u"WordDocument"), std::nullopt);
        QVERIFY(file->namesStream(u"WordDocument"));
    }

    // A directory entry of a looping sibling tree ends the walk rather than
    // circling it.
    void siblingLoopEndsTheWalk()
    {
        QByteArray bytes = compoundFile(9, twoStreams);
        // Entry 2's right sibling becomes entry 1, which already links to entry 2. A lookup that
        // finds nothing has to stop, and one that finds its entry before the loop closes still
        // succeeds.
        put32(bytes, 1024 + 2 * 128 + 0x48, 1);
        const auto file = CompoundFile::open(bytes);
        QVERIFY(file);
        QCOMPARE(file->rootStream(u"Missing"), std::nullopt);
        QCOMPARE(file->rootStream(u"EncryptedPackage"), std::optional<QByteArray>(twoStreams[1].data));
    }
};

QTEST_GUILESS_MAIN(TestCompoundFile)
#include "tst_compound_file.moc"
