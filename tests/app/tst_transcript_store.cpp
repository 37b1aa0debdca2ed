/*
 * Checks how interview transcripts are turned into JSON, read back and kept on disk, one file for
 * a project. Each test function gets a fresh folder under one temporary directory, and most save
 * the same sample record there, then compare file names, bytes or decoded records. Later cases
 * cover saves that fail, the default folder and the permissions of files and folders.
 */
#include "TestFolders.h"
#include "app/TranscriptStore.h"
#include "core/Json.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// The two ids sort as A before B, which fixes the order of the file names expected from files().
const QUuid projectA = QUuid(QStringLiteral("{11111111-2222-4333-8444-555555555555}"));
const QUuid projectB = QUuid(QStringLiteral("{99999999-8888-4777-8666-555555555555}"));

// The seconds are 7 rather than 0, so a format that dropped them would show: at(30) must be
// written as 2026-03-04T09:30:07Z. The minute has to stay within 0 to 59 for the time to be valid.
QDateTime at(int minute)
{
    return QDateTime(QDate(2026, 3, 4), QTime(9, minute, 7), QTimeZone::utc());
}

TranscriptRecord interview(const QUuid &project)
{
    // The texts hold slashes on purpose, to show that the JSON leaves them unescaped. One turn
    // hides no prompt and the other hides one, so both an empty and a filled list make the round
    // trip.
    TranscriptRecord record{project, at(0), at(30), {}};
    record.turns.append({QUuid(QStringLiteral("{0a0a0a0a-0000-4000-8000-000000000001}")),
                         InterviewSpeaker::mentor,
                         QStringLiteral("What happened at 3/4 past?"),
                         at(0),
                         0,
                         {}});
    record.turns.append({QUuid(QStringLiteral("{0a0a0a0a-0000-4000-8000-000000000002}")),
                         InterviewSpeaker::writer,
                         QStringLiteral("See https://example.org/x"),
                         at(1),
                         1,
                         {projectB}});
    return record;
}

} // namespace

class TestTranscriptStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_case;

    // Hidden files are listed too, so a leftover with a leading dot would fail the comparisons.
    QStringList files() const { return QDir(m_case).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

private Q_SLOTS:
    void init()
    {
        m_case = m_dir.filePath(QStringLiteral("case-%1").arg(QRandomGenerator::global()->generate()));
        QVERIFY(QDir().mkpath(m_case));
    }

    void writesTheInterviewAsSortedReadableJson()
    {
        const QByteArray text = interview(projectA).encoded();
        QStringList keys;
        // Matches a name at the start of a line when a space and a colon follow, so the ids listed
        // inside hiddenPromptIDs are not taken for keys. The matches come in text order, which
        // lets the comparison below prove that keys are sorted at both levels.
        const QRegularExpression key(QStringLiteral("^\\s*\"(\\w+)\" :"), QRegularExpression::MultilineOption);
        for (auto it = key.globalMatch(QString::fromUtf8(text)); it.hasNext();)
            keys.append(it.next().captured(1));
        const QStringList turn{"createdAt", "hiddenPromptIDs", "id", "orderIndex", "speaker", "text"};
        QCOMPARE(keys, (QStringList{"createdAt", "projectID", "turns"} + turn + turn + QStringList{"updatedAt"}));
        QVERIFY(text.contains("\"speaker\" : \"writer\""));
        QVERIFY(text.contains("\"orderIndex\" : 1"));
        QVERIFY(text.contains("https://example.org/x"));
        QVERIFY(text.contains("3/4 past"));
        QVERIFY(text.contains("\"99999999-8888-4777-8666-555555555555\""));
        QVERIFY(text.contains("\"updatedAt\" : \"2026-03-04T09:30:07Z\""));
        QCOMPARE(TranscriptRecord::decoded(text), interview(projectA));

        const TranscriptRecord empty{projectA, at(5), at(5), {}};
        QVERIFY(empty.encoded().contains("\"turns\" : []"));
        QCOMPARE(TranscriptRecord::decoded(empty.encoded()), empty);
    }

    void everyKeyIsRequired_data()
    {
        QTest::addColumn<QString>("key");
        for (const char *key : {"projectID", "createdAt", "updatedAt", "turns"})
            QTest::newRow(key) << key;
    }

    void everyKeyIsRequired()
    {
        QFETCH(QString, key);
        QJsonObject object = QJsonDocument::fromJson(interview(projectA).encoded()).object();
        // Just one key is taken out of an otherwise valid record, so the error can only come from
        // its absence.
        object.remove(key);
        QVERIFY_THROWS_EXCEPTION(JsonError, TranscriptRecord::decoded(QJsonDocument(object).toJson()));
    }

    void keepsOneFilePerProjectAndTheNewestWins()
    {
        const TranscriptStore store(m_case);
        store.save(interview(projectA));
        store.save(interview(projectB));
        TranscriptRecord later = interview(projectA);
        later.updatedAt = at(45);
        // The later record is one turn shorter, so text left over from the longer first file would
        // break the comparison.
        later.turns.removeLast();
        store.save(later);
        QCOMPARE(
            files(),
            (QStringList{"11111111-2222-4333-8444-555555555555.json", "99999999-8888-4777-8666-555555555555.json"}));
        const QString file = m_case + u'/' + TranscriptStore::fileName(projectA);
        QCOMPARE(TranscriptRecord::decoded(readAll(file)), later);
        QCOMPARE(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());

        store.remove(projectA);
        QCOMPARE(files(), QStringList{"99999999-8888-4777-8666-555555555555.json"});
    }

    void aFailedSaveLeavesTheOldFile()
    {
        const TranscriptStore store(m_case);
        store.save(interview(projectA));
        const QByteArray before = readAll(m_case + u'/' + TranscriptStore::fileName(projectA));
        {
            // The encoded interview is longer than 100 bytes, so the save cannot finish. The block
            // ends the limit before the old file is checked.
            const FileSizeLimit limit(100);
            QVERIFY_THROWS_EXCEPTION(FileError, store.save(interview(projectA)));
        }
        QCOMPARE(readAll(m_case + u'/' + TranscriptStore::fileName(projectA)), before);
        QCOMPARE(files(), QStringList{"11111111-2222-4333-8444-555555555555.json"});

        // Building a store on a missing folder does not throw; the save does.
        const TranscriptStore nowhere(m_case + QStringLiteral("/missing"));
        QVERIFY_THROWS_EXCEPTION(FileError, nowhere.save(interview(projectA)));
    }

    void theDefaultFolderIsTheApplicationsTranscripts()
    {
        const TranscriptStore store(std::nullopt, FileManager(m_case));
        QCOMPARE(store.directory(), m_case + QStringLiteral("/Scrivet Dazu/transcripts"));
        // Nothing has been saved yet, so the folder exists without a first save.
        QVERIFY(QFileInfo(store.directory()).isDir());
    }

    void theTemporaryFallbackIsClosedToOthers()
    {
        // Where the application folder cannot be made, the transcripts go to
        // a folder of the shared temporary folder that no one else can enter.
        const FileManager files;
        const QString name = QStringLiteral("ScrivetTranscriptsTest-%1").arg(QRandomGenerator::global()->generate());
        const TranscriptStore store(files.ownerOnlyTemporaryFolder(name));
        store.save(interview(projectA));
        QCOMPARE(QFileInfo(store.directory()).permissions() &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther),
                 QFile::Permissions());
        QCOMPARE(QFileInfo(store.directory() + u'/' + TranscriptStore::fileName(projectA)).permissions() &
                     (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
        // This folder lies outside m_dir, which therefore does not clean it up.
        QVERIFY(QDir(store.directory()).removeRecursively());
    }
};

QTEST_GUILESS_MAIN(TestTranscriptStore)
#include "tst_transcript_store.moc"
