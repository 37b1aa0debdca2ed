/*
 * Runs the .doc reader on one sample file written by LibreOffice and on altered copies of it.
 * Every row carries a Mutation that edits the bytes in place, and the test applies it to a freshly
 * read sample before calling DocTextReader::read. One group expects exact text, the other expects
 * no value at all.
 */
#include "voice/engine/DocTextReader.h"

#include <QFile>
#include <QTest>
#include <QtEndian>

using namespace scrivet;
using Mutation = std::function<void(QByteArray &)>;

namespace {

// The folder comes from an environment variable. A file that cannot be opened ends the whole run,
// since no row means anything without it.
QByteArray sample()
{
    QFile file(qEnvironmentVariable("SCRIVET_TEST_FIXTURES") + QStringLiteral("/samples/sample-libreoffice.doc"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(file.fileName()));
    return file.readAll();
}

// Copies the code units in the host's byte order, two bytes each, so a search finds the file's
// little-endian text on a little-endian host.
QByteArray utf16(QStringView text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// Rewrites a stretch of the sample's text in place, keeping its length.
Mutation rewrite(const QString &from, const QString &to)
{
    // The strings are captured by value because the row keeps the function after rewrite has
    // returned. Equal length keeps every offset and count stored in the file true, and only the
    // first occurrence is replaced.
    return [=](QByteArray &bytes) {
        const qsizetype at = bytes.indexOf(utf16(from));
        QVERIFY(at >= 0 && from.size() == to.size());
        bytes.replace(at, utf16(to).size(), utf16(to));
    };
}

// The file information block at the start of the WordDocument stream.
qsizetype fib(const QByteArray &bytes)
{
    // Finds the block by its first four bytes. The rows below add fixed offsets to this position.
    return bytes.indexOf("\xEC\xA5\x01\x01");
}

// Writes low byte first on any host. The caller must leave room for the whole value after the
// given position.
void put16(QByteArray &bytes, qsizetype at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

void put32(QByteArray &bytes, qsizetype at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

const QString sampleText = QStringLiteral("Morning Notes\n"
                                          "The caf\u00e9 opened late \u2014 \u201cas usual,\u201d said Zo\u00eb.\n"
                                          " Rain again \U0001F327 on the na\u00efve roses.\n");

} // namespace

class TestDocTextReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsTheMainText_data()
    {
        QTest::addColumn<Mutation>("mutate");
        QTest::addColumn<QString>("expected");
        QTest::newRow("as LibreOffice wrote it") << Mutation([](QByteArray &) {}) << sampleText;
        // 0x13 opens a field, 0x14 parts its code from its result and 0x15 closes it. With "Mo"
        // and "in" that makes seven characters, the length of "Morning", and only "in" is kept.
        QTest::newRow("a field keeps its result, not its code")
            << rewrite("Morning", "\x13Mo\x14in\x15") << QString(sampleText).replace("Morning", "in");
        // The inner field sits in the outer one's code and is dropped with it; its closing mark
        // must not end the outer field.
        QTest::newRow("nested fields") << rewrite("Morning", "\x13\x13\x15\x14ng\x15")
                                       << QString(sampleText).replace("Morning", "ng");
        // The literal is split because "e" and "d" are hex digits and would otherwise be read as
        // part of the escapes before them.
        QTest::newRow("line and page breaks") << rewrite("opened",
                                                         "op\x0B"
                                                         "e\x0C"
                                                         "d")
                                              << QString(sampleText).replace("opened", "op\ne\nd");
        // 0x1E becomes a plain hyphen, while 0x1F and 0x01 leave nothing behind.
        QTest::newRow("hyphens and object marks")
            << rewrite("again", "a\x1Eg\x1F\x01") << QString(sampleText).replace("again", "a-g");
        // With no closing mark, even the final line break is hidden, so the expected text ends at
        // "ro".
        QTest::newRow("a field left open hides the rest")
            << rewrite("roses", "ro\x13se") << QString(sampleText).replace("roses.\n", "ro");
    }

    void readsTheMainText()
    {
        QFETCH(Mutation, mutate);
        QFETCH(QString, expected);
        QByteArray bytes = sample();
        mutate(bytes);
        QCOMPARE(DocTextReader::read(bytes), std::optional<QString>(expected));
    }

    // Damaged, encrypted and older documents give nothing, and never read
    // outside the file.
    void refusesWhatItCannotRead_data()
    {
        QTest::addColumn<Mutation>("mutate");
        QTest::newRow("empty") << Mutation([](QByteArray &b) { b.clear(); });
        QTest::newRow("header only") << Mutation([](QByteArray &b) { b.truncate(512); });
        QTest::newRow("cut in half") << Mutation([](QByteArray &b) { b.truncate(b.size() / 2); });
        QTest::newRow("cut before the last sector") << Mutation([](QByteArray &b) { b.chop(512); });
        // Sets one bit and leaves the other flags in that byte as they were.
        QTest::newRow("encrypted") << Mutation([](QByteArray &b) { b[fib(b) + 0x0B] = char(b[fib(b) + 0x0B] | 0x01); });
        QTest::newRow("Word 95") << Mutation([](QByteArray &b) { put16(b, fib(b) + 2, 0x0068); });
        // The offset is so near the top of 32 bits that adding 256 or more wraps round to a small
        // number.
        QTest::newRow("piece table past the table stream")
            << Mutation([](QByteArray &b) { put32(b, fib(b) + 0x1A2, 0xFFFFFF00); });
        QTest::newRow("piece table of no length") << Mutation([](QByteArray &b) { put32(b, fib(b) + 0x1A6, 0); });
    }

    void refusesWhatItCannotRead()
    {
        QFETCH(Mutation, mutate);
        QByteArray bytes = sample();
        mutate(bytes);
        // The result must be no value, which is not the same as an empty text.
        QCOMPARE(DocTextReader::read(bytes), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestDocTextReader)
#include "tst_doc_text_reader.moc"
