/*
 * Checks the ZIP reader and writer by round trips, against archives and tools from elsewhere, and
 * by damaging good archives one field at a time. The byte helpers find header fields by following
 * the archive's own offsets, from the end record to the central directory to the local headers, so
 * a test can change one number and expect one particular error. The tests also fix when an error
 * appears: some faults stop the archive from opening, others surface only when an entry is read or
 * copied. Limits are tried on both sides of the boundary where the format or the reader sets one.
 */
#include "word/zip/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace scrivet;
using ZipError = ZipArchive::ZipError;
using Mutation = std::function<void(QByteArray &)>;

namespace {

QString fixtureFile(const QString &name)
{
    // With the environment variable unset the path starts at /samples, and readFile then stops on
    // the missing file.
    return qEnvironmentVariable("SCRIVET_TEST_FIXTURES") + QStringLiteral("/samples/") + name;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(path));
    return file.readAll();
}

// ZIP fields are little-endian. Each byte passes through quint8 because char may be signed, and
// 0xFF would then spread ones over the higher bits. The caller must keep at + 3 inside the array.
quint32 u32(const QByteArray &b, qsizetype at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16 |
        quint32(quint8(b[at + 3])) << 24;
}

quint16 u16(const QByteArray &b, qsizetype at)
{
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

void putZip16(QByteArray &b, qsizetype at, quint16 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

void putZip32(QByteArray &b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Positions of the records of an archive this test wrote (no comment).
qsizetype endRecord(const QByteArray &b)
{
    // An end record without a comment is 22 bytes long. Anything appended to the archive makes
    // this position wrong, so read or change fields before appending.
    return b.size() - 22;
}

qsizetype centralHeader(const QByteArray &b, int index)
{
    // The directory offset stands 16 bytes into the end record. Each central header is 46 fixed
    // bytes followed by name, extra field and comment, whose lengths at 28, 30 and 32 give the
    // step to the next one. The index is not checked against the entry count.
    qsizetype o = u32(b, endRecord(b) + 16);
    for (int i = 0; i < index; ++i)
        o += 46 + u16(b, o + 28) + u16(b, o + 30) + u16(b, o + 32);
    return o;
}

qsizetype localHeader(const QByteArray &b, int index)
{
    // The central header keeps the offset of the matching local header at 42, which lets tests
    // find it without knowing the payload sizes.
    return u32(b, centralHeader(b, index) + 42);
}

ZipArchive::WritableEntry newEntry(const QString &name, const QByteArray &data, bool deflate)
{
    // The empty last member marks fresh data for the writer to store or deflate; copied entries
    // bring a finished payload there instead.
    return {name, data, deflate, std::nullopt};
}

// 38 bytes repeated 50 times make 1900, repetitive enough to be sure of shrinking when deflated.
const QByteArray repetitiveXml = QByteArray("<w:p><w:r><w:t>hello</w:t></w:r></w:p>").repeated(50);

// a.txt stored, b.xml deflated.
QByteArray twoEntryArchive()
{
    // The first local header is 30 bytes plus the 5 of its name, so hello lies at 35 to 40 and the
    // second local header starts at 40. Several damage rows depend on this layout and on both
    // names having five letters.
    return ZipArchive::write({newEntry("a.txt", "hello", false), newEntry("b.xml", repetitiveXml, true)});
}

std::optional<ZipError> openError(const QByteArray &bytes)
{
    try {
        // Opening alone is tested; no entry is read. An empty result therefore means the directory
        // was accepted, not that the payloads are sound.
        ZipArchive archive(bytes);
    } catch (const ZipError &error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

class TestZipArchive : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checksum()
    {
        QCOMPARE(ZipArchive::crcTableEntry(0), 0u);
        QCOMPARE(ZipArchive::crcTableEntry(1), 0x77073096u);
        QCOMPARE(ZipArchive::crcTableEntry(255), 0x2D02EF8Du);
        // The usual check value for CRC-32 over these nine digits. The table entries above help to
        // tell a wrong table from a wrong loop.
        QCOMPARE(ZipArchive::crc32("123456789"), 0xCBF43926u);
        QCOMPARE(ZipArchive::crc32({}), 0u);
    }

    void roundTrip()
    {
        const QByteArray incompressible = [] {
            QByteArray b;
            quint32 x = 12345;
            for (int i = 0; i < 5000; ++i) {
                // A fixed seed gives the same bytes on each run. The top byte is taken because the
                // low bits of such a generator repeat after short periods and would compress.
                x = x * 1103515245u + 12345u;
                b.append(char(x >> 24));
            }
            return b;
        }();
        const QList<ZipArchive::WritableEntry> written{
            newEntry("word/document.xml", repetitiveXml, true),
            newEntry("[Content_Types].xml", "<Types/>", false),
            newEntry("empty-deflated", {}, true),
            newEntry(QStringLiteral("m\u00e9dia/\u5199\u771f.bin"), incompressible, true),
        };
        const ZipArchive archive(ZipArchive::write(written));
        QCOMPARE(archive.entries().size(), written.size());
        for (int i = 0; i < written.size(); ++i) {
            QCOMPARE(archive.entries()[i].name, written[i].name);
            QCOMPARE(archive.entryData(archive.entries()[i]), written[i].data);
            // Bit 11 marks the name as UTF-8. It is set for plain ASCII names too, and no other
            // flag is, so the sizes stand in the header and no data descriptor follows.
            QCOMPARE(archive.entries()[i].flags, quint16(0x0800));
        }
        QCOMPARE(archive.entries()[0].method, quint16(8));
        QVERIFY(archive.entries()[0].compressedSize < repetitiveXml.size());
        QCOMPARE(archive.entries()[1].method, quint16(0));
        // Deflate was asked for, but an entry without data is written as stored with both sizes
        // zero, since even an empty deflate stream would take some bytes.
        const auto &empty = archive.entries()[2];
        QCOMPARE(empty.method, quint16(0));
        QCOMPARE(empty.compressedSize, 0);
        QCOMPARE(empty.uncompressedSize, 0);
        QCOMPARE(empty.crc32, 0u);
        // Deflated even when the result is longer than the data.
        QCOMPARE(archive.entries()[3].method, quint16(8));
        QCOMPARE(archive.entryDataNamed("[Content_Types].xml"), std::optional<QByteArray>("<Types/>"));
        // Names are matched by exact case, and a miss gives no value rather than an error.
        QCOMPARE(archive.entryDataNamed("word/Document.xml"), std::nullopt);
    }

    void emptyArchive()
    {
        const ZipArchive archive(ZipArchive::write({}));
        QVERIFY(archive.entries().isEmpty());
        QCOMPARE(archive.entryDataNamed("word/document.xml"), std::nullopt);
    }

    // Other tools read what this writer writes, without warnings.
    void externalToolsReadTheOutput()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.zip");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ZipArchive::write({newEntry("word/document.xml", repetitiveXml, true),
                                      newEntry(QStringLiteral("caf\u00e9.txt"), "stored", false),
                                      newEntry("empty", {}, true)}));
        // Closing flushes the buffered bytes, without which the other processes could read a file
        // cut short.
        file.close();

        const QString unzip = QStandardPaths::findExecutable("unzip");
        const QString python = QStandardPaths::findExecutable("python3");
        if (unzip.isEmpty() && python.isEmpty())
            QSKIP("neither unzip nor python3 is installed");
        if (!unzip.isEmpty()) {
            QProcess process;
            process.start(unzip, {"-t", path});
            QVERIFY(process.waitForFinished());
            const QString output = QString::fromUtf8(process.readAll());
            QCOMPARE(process.exitCode(), 0);
            // The wording is checked besides the exit code, and the next line also rejects
            // warnings, which can appear in the output of a test that otherwise passes.
            QVERIFY2(output.contains("No errors detected"), qPrintable(output));
            QVERIFY2(!output.contains("warning", Qt::CaseInsensitive), qPrintable(output));
        }
        if (!python.isEmpty()) {
            QProcess process;
            process.start(python,
                          {"-W", "error", "-c",
                           "import sys, zipfile\n"
                           "z = zipfile.ZipFile(sys.argv[1])\n"
                           "assert z.testzip() is None\n"
                           "print('|'.join(z.namelist()))\n",
                           path});
            QVERIFY(process.waitForFinished());
            QCOMPARE(process.exitCode(), 0);
            // The accented name survives only if the tool honours the UTF-8 flag, so this also
            // checks the flag from the outside.
            QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
                     QStringLiteral("word/document.xml|caf\u00e9.txt|empty"));
            QCOMPARE(process.readAllStandardError(), QByteArray());
        }
    }

    void infoZipArchives()
    {
        const ZipArchive plain(readFile(fixtureFile("infozip-plain.zip")));
        QCOMPARE(plain.entries().size(), 2);
        QCOMPARE(plain.entryDataNamed("note.txt"), std::optional<QByteArray>("streamed through a pipe\n"));
        QVERIFY(plain.entryDataNamed("sample.md")->startsWith("# Morning Notes"));

        // Streamed: sizes and CRC follow the payload in a data descriptor.
        const ZipArchive streamed(readFile(fixtureFile("infozip-descriptor.zip")));
        QCOMPARE(streamed.entries().size(), 1);
        // Bit 3 says that the local header was written before sizes and checksum were known. The
        // reader must take them from the central directory, where they are complete.
        QVERIFY(streamed.entries()[0].flags & 0x0008);
        QCOMPARE(streamed.entryData(streamed.entries()[0]), QByteArray("streamed through a pipe\n"));

        QCOMPARE(openError(readFile(fixtureFile("infozip-zip64.zip"))), ZipError::zip64Unsupported());
    }

    // Copying an untouched entry keeps its stored payload exactly.
    void copiedEntriesKeepTheirPayload()
    {
        const ZipArchive original(readFile(fixtureFile("sample-pandoc.docx")));
        QList<ZipArchive::WritableEntry> copies;
        for (const auto &entry : original.entries())
            copies.append(original.copiedEntry(entry));
        // A new entry among the copies shows that both kinds can share one archive. Being last, it
        // leaves the indices of the copied entries equal in both archives for the loop below.
        copies.append(newEntry("customXml/new.xml", "<new/>", true));
        const ZipArchive rewritten(ZipArchive::write(copies));
        QCOMPARE(rewritten.entries().size(), original.entries().size() + 1);
        for (int i = 0; i < original.entries().size(); ++i) {
            const auto &before = original.entries()[i];
            const auto &after = rewritten.entries()[i];
            QCOMPARE(after.name, before.name);
            QCOMPARE(after.method, before.method);
            QCOMPARE(after.crc32, before.crc32);
            // Compares the stored bytes, before inflating. Equal content alone would not prove
            // this, because compressing again can give other bytes for the same data.
            QCOMPARE(rewritten.copiedEntry(after).copied->payload, original.copiedEntry(before).copied->payload);
            QCOMPARE(rewritten.entryData(after), original.entryData(before));
        }
    }

    void damagedArchives_data()
    {
        QTest::addColumn<Mutation>("mutate");
        QTest::addColumn<ZipError>("expected");
        QTest::addColumn<bool>("failsOnOpen");

        const auto corrupt = [](const char *detail) { return ZipError::corrupt(QString::fromUtf8(detail)); };
        // One byte less than the smallest end record, so there is nothing to search.
        QTest::newRow("21 bytes") << Mutation([](QByteArray &b) { b = b.right(21); }) << ZipError::notAZipArchive()
                                  << true;
        // A ZIP comment is at most 65535 bytes. With 65536 bytes appended, the end record starts
        // one byte before the furthest place where it may be.
        QTest::newRow("end record beyond the comment window")
            << Mutation([](QByteArray &b) { b.append(QByteArray(65536, 'x')); }) << ZipError::notAZipArchive() << true;
        QTest::newRow("zip64 locator before the end record") << Mutation([](QByteArray &b) {
            const qsizetype at = endRecord(b);
            // Builds a 56-byte zip64 end record and the 20-byte locator after it. The locator's
            // fields at 8 and 16 give the record's offset and a count of one disk, so both really
            // fit together. Inserted after the directory, they leave the directory offset in the
            // old end record correct.
            QByteArray zip64("PK\x06\x06", 4);
            zip64.append(QByteArray(52, '\0'));
            zip64.append("PK\x06\x07", 4);
            zip64.append(QByteArray(16, '\0'));
            putZip32(zip64, 56 + 8, quint32(at));
            putZip32(zip64, 56 + 16, 1);
            b.insert(at, zip64);
        }) << ZipError::zip64Unsupported() << true;
        // The highest value of a 16-bit count, like 0xFFFFFFFF for a size in the next row, means
        // that the real number is in a zip64 record.
        QTest::newRow("0xFFFF entries") << Mutation([](QByteArray &b) { putZip16(b, endRecord(b) + 10, 0xFFFF); })
                                        << ZipError::zip64Unsupported() << true;
        QTest::newRow("entry size 0xFFFFFFFF")
            << Mutation([](QByteArray &b) { putZip32(b, centralHeader(b, 1) + 24, 0xFFFFFFFF); })
            << ZipError::zip64Unsupported() << true;
        // Moving the start by one while the size stays the same makes the directory end one byte
        // inside the end record.
        QTest::newRow("directory past its end record")
            << Mutation([](QByteArray &b) { putZip32(b, endRecord(b) + 16, u32(b, endRecord(b) + 16) + 1); })
            << corrupt("central directory is out of bounds") << true;
        QTest::newRow("bad directory signature") << Mutation([](QByteArray &b) { b[centralHeader(b, 1)] = 'X'; })
                                                 << corrupt("bad central directory header") << true;
        QTest::newRow("name past the end")
            << Mutation([](QByteArray &b) { putZip16(b, centralHeader(b, 1) + 28, 500); })
            << corrupt("entry name is out of bounds") << true;
        // Bit 0 marks encryption, and 0x0800 is kept so that the name is still read as UTF-8.
        // Opening fails at once, before anybody asks for the entry.
        QTest::newRow("encrypted entry nobody reads")
            << Mutation([](QByteArray &b) { putZip16(b, centralHeader(b, 1) + 8, 0x0801); })
            << ZipError::encryptedEntry("b.xml") << true;
        // One byte over 50 times 1048576. The recorded size is enough for refusal, so nothing is
        // inflated to find out.
        QTest::newRow("larger than 50 MB")
            << Mutation([](QByteArray &b) { putZip32(b, centralHeader(b, 1) + 24, 52428801); })
            << ZipError::entryTooLarge("b.xml") << true;
        // The second entry now points at local header 0, which the first already uses.
        QTest::newRow("two entries share their bytes")
            << Mutation([](QByteArray &b) { putZip32(b, centralHeader(b, 1) + 42, 0); }) << corrupt("entries overlap")
            << true;
        // The payload of a.txt starts at 35, so a size of 40 instead of 5 carries it to 75, past
        // the start of b.xml at 40.
        QTest::newRow("payload reaches into the next entry")
            << Mutation([](QByteArray &b) { putZip32(b, centralHeader(b, 0) + 20, 40); }) << corrupt("entries overlap")
            << true;
        // From this row on the directory itself is acceptable, so opening succeeds and the fault
        // appears when the entry is used.
        QTest::newRow("bad local header") << Mutation([](QByteArray &b) { b[localHeader(b, 1)] = 'X'; })
                                          << corrupt("bad local header for b.xml") << false;
        QTest::newRow("local extra field runs past the end")
            << Mutation([](QByteArray &b) { putZip16(b, localHeader(b, 1) + 28, 0xFFFF); })
            << corrupt("b.xml runs past the end of the file") << false;
        // A stored payload is the data itself, so the two sizes must agree; here they are 5 and 4.
        QTest::newRow("stored sizes differ")
            << Mutation([](QByteArray &b) { putZip32(b, centralHeader(b, 0) + 24, 4); })
            << corrupt("a.txt has mismatched stored sizes") << false;
        // The content has 1900 bytes and the directory claims 1899. Together with the next row,
        // which claims 1901, this requires an exact match and not just an upper limit.
        QTest::newRow("inflates to one byte more than recorded")
            << Mutation([](QByteArray &b) { putZip32(b, centralHeader(b, 1) + 24, repetitiveXml.size() - 1); })
            << corrupt("b.xml did not inflate to its recorded size") << false;
        QTest::newRow("inflates to one byte less than recorded")
            << Mutation([](QByteArray &b) { putZip32(b, centralHeader(b, 1) + 24, repetitiveXml.size() + 1); })
            << corrupt("b.xml did not inflate to its recorded size") << false;
        // 50 MB passes the size limit on opening, but a payload made from 1900 bytes cannot fill
        // it.
        QTest::newRow("recorded size beyond what the payload can hold")
            << Mutation([](QByteArray &b) { putZip32(b, centralHeader(b, 1) + 24, 52428800); })
            << corrupt("b.xml did not inflate to its recorded size") << false;
        // Offset 35 is the first payload byte, after the 30-byte header and the five-letter name.
        // 0xFF sets the block type bits to the reserved value, so inflating fails at the first
        // block.
        QTest::newRow("damaged deflate stream")
            << Mutation([](QByteArray &b) { b[localHeader(b, 1) + 35] = char(0xFF); })
            << corrupt("b.xml did not inflate to its recorded size") << false;
        // Changes hello to jello. The length stays right, so the checksum is the one thing that
        // can reveal it.
        QTest::newRow("checksum") << Mutation([](QByteArray &b) { b[localHeader(b, 0) + 35] = 'j'; })
                                  << ZipError::checksumMismatch("a.txt") << false;
        QTest::newRow("method 12") << Mutation([](QByteArray &b) { putZip16(b, centralHeader(b, 1) + 10, 12); })
                                   << ZipError::unsupportedCompression("b.xml", 12) << false;
    }

    void damagedArchives()
    {
        QFETCH(Mutation, mutate);
        QFETCH(ZipError, expected);
        QFETCH(bool, failsOnOpen);
        QByteArray bytes = twoEntryArchive();
        mutate(bytes);
        if (failsOnOpen) {
            QCOMPARE(openError(bytes), expected);
            return;
        }
        // Built outside the try blocks, so an error on opening is not mistaken for the later error
        // that the row expects.
        const ZipArchive archive(bytes);
        std::optional<ZipError> readError;
        try {
            // Goes through the entries in order and stops at the first error; rows that damage
            // b.xml also need a.txt to be read without one.
            for (const auto &entry : archive.entries())
                archive.entryData(entry);
        } catch (const ZipError &error) {
            readError = error;
        }
        QCOMPARE(readError, expected);
        std::optional<ZipError> copyError;
        try {
            // Copying must report the same error as reading. Otherwise a damaged payload could be
            // carried unnoticed into a newly written archive.
            for (const auto &entry : archive.entries())
                archive.copiedEntry(entry);
        } catch (const ZipError &error) {
            copyError = error;
        }
        QCOMPARE(copyError, expected);
    }

    void unusualButSoundArchives()
    {
        // An end record found at the far edge of the comment window.
        QByteArray commented = twoEntryArchive();
        // One byte fewer than in the refused case, so the search still reaches the record. Its
        // comment length stays 0, which shows that trailing bytes are accepted even when the
        // record does not mention them.
        commented.append(QByteArray(65535, 'x'));
        QCOMPARE(ZipArchive(commented).entries().size(), 2);

        // Exactly 50 MB is allowed by the directory (the payload then fails
        // to match, which is a later check).
        QByteArray largest = twoEntryArchive();
        putZip32(largest, centralHeader(largest, 1) + 24, 52428800);
        QCOMPARE(ZipArchive(largest).entries().size(), 2);

        // The local header's own name and extra lengths place the payload.
        QByteArray extra = ZipArchive::write({newEntry("a.txt", "hello", false)});
        // Puts an empty extra field of four bytes between name and payload, moving the payload
        // from 35 to 39. The local extra length and the directory offset are then corrected. The
        // central header still says there is no extra field, so going by it would start the
        // payload four bytes early.
        extra.insert(30 + 5, QByteArray("\xAA\xBB\x00\x00", 4));
        putZip16(extra, 28, 4);
        putZip32(extra, endRecord(extra) + 16, u32(extra, endRecord(extra) + 16) + 4);
        const ZipArchive shifted(extra);
        QCOMPARE(shifted.entryDataNamed("a.txt"), std::optional<QByteArray>("hello"));
    }

    void unsafeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        QTest::newRow("parent folder") << "../evil.txt" << true;
        // A .. segment is refused wherever it stands, with no attempt to work out where the path
        // would end.
        QTest::newRow("parent inside") << "word/../../evil.txt" << true;
        QTest::newRow("trailing parent") << "word/.." << true;
        QTest::newRow("absolute") << "/etc/passwd" << true;
        QTest::newRow("backslash") << "word\\document.xml" << true;
        QTest::newRow("drive letter") << "C:/evil.txt" << true;
        // The length is given because the name contains a NUL, which would otherwise cut it down
        // to one letter.
        QTest::newRow("NUL") << QString::fromUtf8("a\0b.txt", 7) << true;
        // Two dots matter only as a whole segment between slashes; inside a name they are ordinary
        // characters.
        QTest::newRow("dots inside a name") << "word/a..b.xml" << false;
        // Names are never used as paths, so control characters are only data.
        QTest::newRow("control characters") << QString::fromUtf8("a\x01\x06\x07\x1f\x7f.txt") << false;
        QTest::newRow("folder entry") << "word/" << false;
    }

    void unsafeNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        // The writer accepts these names as they are; refusing them is the work of the reader. One
        // bad name closes the whole archive, including ok.txt.
        const QByteArray bytes = ZipArchive::write({newEntry("ok.txt", "x", false), newEntry(name, "y", false)});
        QCOMPARE(openError(bytes),
                 refused ? std::optional(ZipError::corrupt("unsafe entry name")) : std::optional<ZipError>());
    }

    // The last name in the directory ends just before the end record, where
    // a zip64 locator would sit; a name holding the locator's signature there
    // is still only a name.
    void namesHoldingTheLocatorSignature_data()
    {
        QTest::addColumn<QString>("name");
        // A locator is its signature and 16 more bytes, so these last 20 bytes fill its place
        // exactly. Read as a disk count, four digits 0 give 0x30303030. The literal is split
        // because the zeros would otherwise be read as part of \x07.
        QTest::newRow("digits after the signature") << QString::fromUtf8("a/PK\x06\x07"
                                                                         "0000000000000000");
        // Here the name is nothing but the 20 bytes. The single bytes look like a count of one,
        // but the four-byte field reads 0x01010101.
        QTest::newRow("one disk in every byte") << QString::fromUtf8("PK\x06\x07" + QByteArray(16, '\x01'));
    }

    // Locator-like bytes whose fields do not hold up are not a zip64 archive;
    // the record they point at is looked for only inside the file.
    void looseLocatorSignatures_data()
    {
        QTest::addColumn<quint64>("recordOffset");
        QTest::addColumn<quint32>("disks");
        QTest::newRow("record offset past the end") << quint64(0x10000000) << quint32(1);
        // Near the largest signed 64-bit number, where adding a record length before comparing
        // with the file size would overflow.
        QTest::newRow("record offset far past the end") << quint64(0x7FFFFFFFFFFFFFFF) << quint32(1);
        // Offset 0 is the locator itself, which has a different signature, and no room is left
        // before it for a zip64 record.
        QTest::newRow("record offset at the locator") << quint64(0) << quint32(1);
        QTest::newRow("many disks") << quint64(0) << quint32(2);
    }

    void looseLocatorSignatures()
    {
        QFETCH(quint64, recordOffset);
        QFETCH(quint32, disks);
        QByteArray bytes("PK\x06\x07", 4);
        bytes.append(QByteArray(16, '\0'));
        // The 64-bit offset takes bytes 8 to 16, low half first, and the disk count follows at 16.
        // With the end record added, the file is 42 bytes long.
        putZip32(bytes, 8, quint32(recordOffset));
        putZip32(bytes, 12, quint32(recordOffset >> 32));
        putZip32(bytes, 16, disks);
        bytes.append("PK\x05\x06", 4);
        // The rest of the end record is zero, so it describes an empty directory, and the archive
        // should open with no entries once the locator is rejected.
        bytes.append(QByteArray(18, '\0'));
        QCOMPARE(openError(bytes), std::optional<ZipError>());
        QCOMPARE(ZipArchive(bytes).entries().size(), 0);
    }

    void namesHoldingTheLocatorSignature()
    {
        QFETCH(QString, name);
        const QByteArray bytes = ZipArchive::write({newEntry("ok.txt", "x", false), newEntry(name, "y", true)});
        QCOMPARE(openError(bytes), std::optional<ZipError>());
        const ZipArchive archive(bytes);
        // Reading by the same name shows that its bytes came through unchanged and not merely that
        // the archive opened.
        QCOMPARE(archive.entryDataNamed(name), std::optional<QByteArray>("y"));
    }

    // A small file claiming more than the total limit is refused before
    // anything is inflated.
    void zipBombs()
    {
        const QByteArray zeros(ZipArchive::maxEntrySize, '\0');
        const ZipArchive seed(ZipArchive::write({newEntry("zeros", zeros, true)}));
        // The zeros are compressed once and the finished payload is reused, which keeps the test
        // quick although the claimed sizes add up to over a gigabyte.
        const auto payload = seed.copiedEntry(seed.entries()[0]);
        QList<ZipArchive::WritableEntry> entries;
        // By the limits of 50 MB and 1024 MB that the error sentences name, the division gives 20.
        // Counting from 0 through 20 makes 21 entries, or 1050 MB, just over the total.
        for (int i = 0; i <= ZipArchive::maxTotalSize / ZipArchive::maxEntrySize; ++i) {
            auto copy = payload;
            copy.name = QStringLiteral("part%1.xml").arg(i);
            entries.append(copy);
        }
        const QByteArray bomb = ZipArchive::write(entries);
        QVERIFY(bomb.size() < 2 * 1024 * 1024);
        QCOMPARE(openError(bomb), ZipError::archiveTooLarge());

        // One payload listed many times over overlaps itself.
        QByteArray overlapped = ZipArchive::write({payload, payload});
        putZip32(overlapped, centralHeader(overlapped, 1) + 42, 0);
        QCOMPARE(openError(overlapped), ZipError::corrupt("entries overlap"));
    }

    void writerLimits()
    {
        // The name length field has 16 bits, so 65536 bytes would wrap round to 0 if written
        // unchecked.
        QVERIFY_THROWS_EXCEPTION(ZipError, ZipArchive::write({newEntry(QString(65536, u'a'), "x", false)}));
        // 0xFFFF is kept as the zip64 marker, so the writer must refuse that many entries although
        // the number fits the field. One fewer is accepted below, and sharing one name does no
        // harm.
        QList<ZipArchive::WritableEntry> many(0xFFFF, newEntry("x", {}, false));
        QVERIFY_THROWS_EXCEPTION(ZipError, ZipArchive::write(many));
        many.removeLast();
        QCOMPARE(ZipArchive(ZipArchive::write(many)).entries().size(), 0xFFFE);
    }

    void sentences_data()
    {
        QTest::addColumn<ZipError>("error");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("encrypted") << ZipError::encryptedEntry("x")
                                   << "This document is password-protected. Remove the password in Word and try again.";
        QTest::newRow("method") << ZipError::unsupportedCompression("word/document.xml", 12)
                                << "Couldn't read word/document.xml: it uses compression method 12, which Scrivet "
                                   "doesn't support.";
        QTest::newRow("too large") << ZipError::entryTooLarge("media/a.png")
                                   << "Couldn't read media/a.png: it is larger than 50 MB.";
        QTest::newRow("corrupt") << ZipError::corrupt("bad central directory header")
                                 << "This document appears to be damaged (bad central directory header).";
        QTest::newRow("checksum") << ZipError::checksumMismatch("word/document.xml")
                                  << "This document appears to be damaged (word/document.xml failed its checksum).";
        QTest::newRow("not a zip") << ZipError::notAZipArchive()
                                   << "This file isn't a Word document (it isn't a ZIP archive).";
        QTest::newRow("zip64") << ZipError::zip64Unsupported()
                               << "This document is too large to open (zip64 archives aren't supported).";
        // Filling in the name first and the number in a second step would put 12 in place of the
        // %2 that belongs to the name. The sentence must show the name untouched.
        QTest::newRow("method, name with placeholders")
            << ZipError::unsupportedCompression("%1%2.xml", 12)
            << "Couldn't read %1%2.xml: it uses compression method 12, which "
               "Scrivet doesn't support.";
        QTest::newRow("too large, name with placeholders")
            << ZipError::entryTooLarge("media/%2%1.png") << "Couldn't read media/%2%1.png: it is larger than 50 MB.";
        QTest::newRow("total") << ZipError::archiveTooLarge()
                               << "This document is too large to open (its parts would expand to more than 1024 MB).";
    }

    void sentences()
    {
        QFETCH(ZipError, error);
        QFETCH(QString, sentence);
        QCOMPARE(error.description(), sentence);
    }
};

// Runs without a GUI application object, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestZipArchive)
#include "tst_zip_archive.moc"
