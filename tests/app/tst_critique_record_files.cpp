/*
 * Checks how a CritiqueRecord is turned into JSON and back, and how CritiqueResultStore keeps such
 * records as files. Two sample records serve throughout: a bare one with the optional values
 * unset, and a full one built on top of it. The encoding tests work in memory; the store tests
 * write into a folder made anew for each test, then read the files back or list the folder to see
 * what a save left behind.
 */
#include "TestFolders.h"
#include "app/CritiqueResultStore.h"
#include "core/Json.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// Written in lower case with braces, while the encoded record and the file name are expected in
// upper case without them.
const QUuid readingID = QUuid(QStringLiteral("{6f1c2a8e-0b7d-4c1e-9a55-3e2f8d7c6b10}"));
const QUuid draftID = QUuid(QStringLiteral("{a0b1c2d3-e4f5-4a6b-8c7d-9e0f1a2b3c4d}"));

CritiqueRecord bareRecord()
{
    CritiqueRecord record;
    record.id = readingID;
    record.draftID = draftID;
    // A whole second, since the encoded date has no fraction; with milliseconds the record would
    // not equal its decoded copy.
    record.createdAt = QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7), QTimeZone::utc());
    record.openingHook = QStringLiteral("The first line lands.");
    record.centralArgument = QStringLiteral("Care is work.");
    // Holds slashes and line breaks, the characters a JSON writer may or must escape.
    record.fullCritiqueMarkdown = QStringLiteral("## Reading\n\nSee https://example.org/a/b and 1/2.");
    return record;
}

CritiqueRecord fullRecord()
{
    CritiqueRecord record = bareRecord();
    record.disengagementParagraph = 3;
    record.disengagementReason = QStringLiteral("The list runs long.");
    record.recipientSimulation = QStringLiteral("The committee nods.");
    // 7.25 has an exact binary form, so the comparison after a round trip does not hang on
    // rounding.
    record.numericScore = 7.25;
    record.annotations = {{2, QStringLiteral("Here."), CritiqueRecord::Annotation::Kind::voiceObservation}};
    return record;
}

// Lists the keys as they stand in the text, nested ones included. Parsing into a QJsonObject would
// not do, as that sorts its keys and hides the written order.
QStringList keysInOrder(const QByteArray &text)
{
    QStringList keys;
    // Multiline mode lets ^ match at each line start, so a key is found only when it opens a line
    // and is followed by a space and a colon. Compact JSON would therefore give a much shorter
    // list.
    QRegularExpression key(QStringLiteral("^\\s*\"(\\w+)\" :"), QRegularExpression::MultilineOption);
    for (auto it = key.globalMatch(QString::fromUtf8(text)); it.hasNext();)
        keys.append(it.next().captured(1));
    return keys;
}

} // namespace

class TestCritiqueRecordFiles : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The folder of the running test, set by init.
    QString m_case;

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so files of an earlier case
    // cannot show up in the folder listings below.
    void init()
    {
        m_case = m_dir.filePath(QStringLiteral("case-%1").arg(QRandomGenerator::global()->generate()));
        QVERIFY(QDir().mkpath(m_case));
    }

    void writesSortedPrettyJsonWithPlainSlashes()
    {
        const QByteArray text = fullRecord().encoded();
        // The keys kind, paragraphIndex and text belong to the one annotation and so follow
        // "annotations" directly; each level is sorted by itself.
        QCOMPARE(keysInOrder(text),
                 (QStringList{"annotations", "kind", "paragraphIndex", "text", "centralArgument", "createdAt",
                              "disengagementParagraph", "disengagementReason", "draftID", "fullCritiqueMarkdown", "id",
                              "numericScore", "openingHook", "recipientSimulation"}));
        QVERIFY(text.contains("\"createdAt\" : \"2026-03-04T09:05:07Z\""));
        QVERIFY(text.contains("\"id\" : \"6F1C2A8E-0B7D-4C1E-9A55-3E2F8D7C6B10\""));
        // JSON also allows a slash to be written with a backslash before it, which this search
        // would not match.
        QVERIFY(text.contains("https://example.org/a/b and 1/2"));
        QVERIFY(text.contains("\"kind\" : \"voiceObservation\""));
        QVERIFY(text.count('\n') > 10);
        QCOMPARE(CritiqueRecord::decoded(text), fullRecord());
    }

    void leavesOutAbsentValues()
    {
        const QByteArray text = bareRecord().encoded();
        for (const char *key : {"disengagementParagraph", "disengagementReason", "recipientSimulation", "numericScore"})
            QVERIFY2(!text.contains(key), key);
        QVERIFY(!text.contains("null"));
        // An empty list is still written out, because a record without the annotations key is
        // refused when read.
        QVERIFY(text.contains("\"annotations\" : ["));
        QCOMPARE(CritiqueRecord::decoded(text), bareRecord());
    }

    void dropsTheFractionOfASecond()
    {
        CritiqueRecord record = bareRecord();
        record.createdAt = record.createdAt.addMSecs(640);
        const CritiqueRecord read = CritiqueRecord::decoded(record.encoded());
        // 09:05:07.640 comes back as 09:05:07: the fraction is cut off, where rounding would have
        // given 09:05:08.
        QCOMPARE(read.createdAt, bareRecord().createdAt);
        QVERIFY(read.createdAt.msecsTo(record.createdAt) < 1000);
    }

    // Each row changes one key of a valid record. Unknown keys and a null optional are accepted; a
    // missing required key, an unknown kind, a date in another form or a fractional paragraph is
    // refused.
    void readsOnlyWhatItCanTrust_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value"); // undefined removes the key
        QTest::addColumn<bool>("reads");
        QTest::newRow("an extra key") << "reviewer" << QJsonValue(QStringLiteral("x")) << true;
        QTest::newRow("a null optional") << "numericScore" << QJsonValue(QJsonValue::Null) << true;
        QTest::newRow("no annotations") << "annotations" << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("no full critique") << "fullCritiqueMarkdown" << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("an unknown annotation kind")
            << "annotations"
            << QJsonValue(QJsonArray{QJsonObject{{"paragraphIndex", 1}, {"text", "t"}, {"kind", "praise"}}}) << false;
        QTest::newRow("a date in seconds") << "createdAt" << QJsonValue(794307907.0) << false;
        QTest::newRow("a date with a fraction")
            << "createdAt" << QJsonValue(QStringLiteral("2026-03-04T09:05:07.5Z")) << false;
        QTest::newRow("a date with an offset")
            << "createdAt" << QJsonValue(QStringLiteral("2026-03-04T09:05:07+01:00")) << false;
        QTest::newRow("a fractional paragraph") << "disengagementParagraph" << QJsonValue(2.5) << false;
    }

    void readsOnlyWhatItCanTrust()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(bool, reads);
        // Starting from a complete record means that a refusal can come only from the one key
        // changed.
        QJsonObject object = QJsonDocument::fromJson(fullRecord().encoded()).object();
        if (value.isUndefined())
            object.remove(key);
        else
            object.insert(key, value);
        const QByteArray text = QJsonDocument(object).toJson();
        // An accepted row passes when decoded returns; the value read is not compared.
        if (reads)
            CritiqueRecord::decoded(text);
        else
            QVERIFY_THROWS_EXCEPTION(JsonError, CritiqueRecord::decoded(text));
    }

    void savesOneFilePerReadingAndReplacesIt()
    {
        const CritiqueResultStore store(m_case);
        QCOMPARE(store.save(bareRecord()), QStringLiteral("6F1C2A8E-0B7D-4C1E-9A55-3E2F8D7C6B10.json"));
        const QString file = m_case + QStringLiteral("/6F1C2A8E-0B7D-4C1E-9A55-3E2F8D7C6B10.json");
        QCOMPARE(CritiqueRecord::decoded(readAll(file)), bareRecord());
        store.save(fullRecord());
        QCOMPARE(CritiqueRecord::decoded(readAll(file)), fullRecord());
        // Hidden files are listed too, so a temporary file left by either save would make this
        // fail.
        QCOMPARE(QDir(m_case).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(file).fileName()});

        store.remove(readingID);
        // The second call finds no file and must still return without throwing.
        store.remove(readingID);
        QVERIFY(!QFileInfo::exists(file));
    }

    // Makes a save fail in two ways, first while encoding and then while writing, and expects the
    // old file byte for byte and nothing beside it.
    void aFailedSaveLeavesTheOldFile()
    {
        const CritiqueResultStore store(m_case);
        store.save(bareRecord());
        const QString file = m_case + u'/' + CritiqueResultStore::fileName(readingID);
        const QByteArray before = readAll(file);

        CritiqueRecord unencodable = fullRecord();
        // JSON has no way to write NaN, so this record fails with a JsonError.
        unencodable.numericScore = std::numeric_limits<double>::quiet_NaN();
        QVERIFY_THROWS_EXCEPTION(JsonError, store.save(unencodable));
        {
            // The encoded record is longer than 64 bytes, so the write hits the limit. The block
            // ends the limit before the checks that follow.
            const FileSizeLimit limit(64);
            QVERIFY_THROWS_EXCEPTION(FileError, store.save(fullRecord()));
        }
        QCOMPARE(readAll(file), before);
        QCOMPARE(QDir(m_case).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(file).fileName()});
    }

    // Constructing the store on a missing folder succeeds; the error comes with the first save,
    // which does not create the folder either.
    void aGivenFolderIsNeitherTestedNorMade()
    {
        const CritiqueResultStore store(m_case + QStringLiteral("/missing"));
        QVERIFY_THROWS_EXCEPTION(FileError, store.save(bareRecord()));
        QVERIFY(!QFileInfo::exists(m_case + QStringLiteral("/missing")));
    }

    // With no folder given, the constructor itself creates the default one under the file
    // manager's root, so a failure shows at construction.
    void withoutAFolderItUsesTheApplicationsCritiquesFolder()
    {
        const CritiqueResultStore store(std::nullopt, FileManager(m_case));
        QCOMPARE(store.directory(), m_case + QStringLiteral("/Scrivet Dazu/critiques"));
        QVERIFY(QFileInfo(store.directory()).isDir());
        // A plain file takes the place of the root, so no folder can be made beneath it.
        QVERIFY(writeAll(m_case + QStringLiteral("/blocked"), ""));
        QVERIFY_THROWS_EXCEPTION(FileError, CritiqueResultStore(std::nullopt, FileManager(m_case + "/blocked")));
    }
};

QTEST_GUILESS_MAIN(TestCritiqueRecordFiles)
#include "tst_critique_record_files.moc"
