/*
 * Exercises the copying of a store file and its companions into folders named by kind and time.
 * run() decides what is due, a daily copy once per local day and a pre-migration copy unless the
 * stored schema is known to match, and returns the folders made. takeCopy() makes one copy without
 * asking whether it is due and then prunes older ones of the same kind. The tests pass the time
 * in, so they do not depend on the clock, and judge the result by the folders and files found on
 * disk.
 */
#include "PlainSql.h"
#include "TestFolders.h"
#include "app/ScrivetSchemaV1.h"
#include "app/StoreBackup.h"
#include "store/Context.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// Gives a local time in March 2026. The default second of 7 ends the folder names the tests
// expect: day 4 at 23:58 is named 2026-03-04T23-58-07.
QDateTime backupLocalTime(int day, int hour, int minute = 0, int second = 7)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute, second));
}

} // namespace

class TestStoreBackup : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_case;
    FileManager m_files;

    QString storeFile() const { return m_case + QStringLiteral("/store/scrivet.store"); }
    QString root() const { return m_case + QStringLiteral("/backups"); }
    QString kindFolder(StoreBackup::Kind kind) const { return root() + u'/' + rawValue(kind); }

    // A store file made by the store itself, closed again.
    void makeCompatibleStore()
    {
        QDir().mkpath(QFileInfo(storeFile()).absolutePath());
        // The opened store is a temporary that dies at the end of this statement, so the file is
        // closed before a test copies or alters it.
        QVERIFY(store::Context::open(storeFile()));
    }

    QStringList run(const QDateTime &now)
    {
        return StoreBackup::run(storeFile(), ScrivetSchemaV1::models(), now, root(), m_files);
    }

    // Makes empty folders named for successive minutes after midnight on 1 March, so that they
    // sort by age and are older than the copies taken on 4 March: i = 14 gives
    // 2026-03-01T00-14-07. The count must not go above 60, as there is no minute 60.
    void makeCopies(StoreBackup::Kind kind, int count)
    {
        for (int i = 0; i < count; ++i)
            QVERIFY(QDir().mkpath(kindFolder(kind) + u'/' + StoreBackup::timestamp(backupLocalTime(1, 0, i))));
    }

private Q_SLOTS:
    // Runs before each test function and each data row and gives it an empty folder, so that no
    // copy left by one counts towards the daily check or the retention of another. The data folder
    // is not created here.
    void init()
    {
        m_case = m_dir.filePath(QStringLiteral("case-%1").arg(QRandomGenerator::global()->generate()));
        QVERIFY(QDir().mkpath(m_case));
        m_files = FileManager(m_case + QStringLiteral("/data"));
    }

    void namesACopyByItsLocalTime()
    {
        QCOMPARE(StoreBackup::timestamp(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7))),
                 QStringLiteral("2026-03-04T09-05-07"));
        // The year is padded to four digits and the milliseconds are cut off, not rounded, so
        // 23:59:59.999 stays in its own day. Names of one fixed width sort as text in order of
        // time.
        QCOMPARE(StoreBackup::timestamp(QDateTime(QDate(987, 12, 31), QTime(23, 59, 59, 999))),
                 QStringLiteral("0987-12-31T23-59-59"));
        QCOMPARE(StoreBackup::retention(StoreBackup::Kind::preMigration), 20);
        QCOMPARE(StoreBackup::retention(StoreBackup::Kind::daily), 14);
    }

    void withoutAStoreFileNothingIsMade()
    {
        QCOMPARE(StoreBackup::run(storeFile(), ScrivetSchemaV1::models(), backupLocalTime(4, 9), std::nullopt, m_files),
                 QStringList());
        QVERIFY(!QFileInfo::exists(m_files.dataLocation()));
    }

    void aBackupsFolderThatCannotBeMadeIsLoggedAndSkipped()
    {
        makeCompatibleStore();
        // The store lies outside the data location and stays readable; a file in the place of that
        // folder stops only the backups.
        QVERIFY(writeAll(m_files.dataLocation(), "a file in the way"));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^\\[StoreBackup\\] cannot create backups folder: .+")));
        QCOMPARE(StoreBackup::run(storeFile(), ScrivetSchemaV1::models(), backupLocalTime(4, 9), std::nullopt, m_files),
                 QStringList());
    }

    // Rows start from a store this schema wrote and disturb at most one thing. A metadata value
    // that differs answers yes; metadata that cannot be read, or an empty list of models to
    // compare with, answers unknown, which is kept apart from no.
    void tellsWhetherTheStoredSchemaMatches_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("random");
        QTest::addColumn<bool>("withModels");
        QTest::addColumn<StoreBackup::Answer>("answer");
        QTest::newRow("written by this schema") << QString() << false << true << StoreBackup::Answer::no;
        QTest::newRow("a table of another shape") << "UPDATE ScrivetMetadata SET value = 'x' WHERE key = 'entity:Draft'"
                                                  << false << true << StoreBackup::Answer::yes;
        QTest::newRow("another schema") << "UPDATE ScrivetMetadata SET value = 'ScrivetSchemaV0' WHERE key = 'schema'"
                                        << false << true << StoreBackup::Answer::yes;
        QTest::newRow("another major version") << "UPDATE ScrivetMetadata SET value = '2.0.0' WHERE key = 'version'"
                                               << false << true << StoreBackup::Answer::yes;
        QTest::newRow("no metadata") << "DROP TABLE ScrivetMetadata" << false << true << StoreBackup::Answer::unknown;
        QTest::newRow("not a database") << QString() << true << true << StoreBackup::Answer::unknown;
        QTest::newRow("no record types") << QString() << false << false << StoreBackup::Answer::unknown;
    }

    void tellsWhetherTheStoredSchemaMatches()
    {
        QFETCH(QString, sql);
        QFETCH(bool, random);
        QFETCH(bool, withModels);
        QFETCH(StoreBackup::Answer, answer);
        makeCompatibleStore();
        if (!sql.isEmpty())
            QVERIFY(PlainSql(storeFile()).exec(sql));
        // The bytes are the same on every run, whatever the flag's name says: 8192 of one value,
        // which leaves no SQLite header.
        if (random)
            QVERIFY(writeAll(storeFile(), QByteArray(8192, '\x5a')));
        const auto models = withModels ? ScrivetSchemaV1::models() : std::vector<const store::Entity *>();
        QCOMPARE(StoreBackup::needsPreMigrationBackup(storeFile(), models), answer);
        QCOMPARE(StoreBackup::needsPreMigrationBackup(storeFile() + QStringLiteral(".missing"), models),
                 StoreBackup::Answer::unknown);
    }

    void takesTheDailyCopyOncePerLocalDay()
    {
        makeCompatibleStore();
        const QString first = kindFolder(StoreBackup::Kind::daily) + QStringLiteral("/2026-03-04T23-58-07");
        QCOMPARE(run(backupLocalTime(4, 23, 58)), QStringList{first});
        QCOMPARE(entries(first), QStringList{QStringLiteral("scrivet.store")});
        QCOMPARE(readAll(first + QStringLiteral("/scrivet.store")), readAll(storeFile()));

        // The day is counted by calendar date and not by hours passed: 23:59 gets no copy after
        // the one at 23:58, while 00:01, two minutes later, gets one.
        QCOMPARE(run(backupLocalTime(4, 23, 59)), QStringList());
        QCOMPARE(run(backupLocalTime(5, 0, 1)),
                 QStringList{kindFolder(StoreBackup::Kind::daily) + QStringLiteral("/2026-03-05T00-01-07")});
        QVERIFY(!QFileInfo::exists(kindFolder(StoreBackup::Kind::preMigration)));
    }

    void anIncompatibleStoreGetsBothCopiesUnderOneName()
    {
        makeCompatibleStore();
        QVERIFY(PlainSql(storeFile())
                    .exec(QStringLiteral("UPDATE ScrivetMetadata SET value = '0.1' WHERE key = 'version'")));
        const QString name = QStringLiteral("/2026-03-04T09-00-07");
        QCOMPARE(run(backupLocalTime(4, 9)),
                 (QStringList{kindFolder(StoreBackup::Kind::preMigration) + name,
                              kindFolder(StoreBackup::Kind::daily) + name}));
        // Later the same day only the pre-migration copy is due again.
        QCOMPARE(run(backupLocalTime(4, 10)),
                 QStringList{kindFolder(StoreBackup::Kind::preMigration) + QStringLiteral("/2026-03-04T10-00-07")});
    }

    void copiesTheCompanionFilesThatExist()
    {
        QVERIFY(QDir().mkpath(QFileInfo(storeFile()).absolutePath()));
        QVERIFY(writeAll(storeFile(), "main"));
        QVERIFY(writeAll(storeFile() + QStringLiteral("-wal"), "log"));
        QVERIFY(writeAll(storeFile() + QStringLiteral("-shm"), "shared"));
        QVERIFY(writeAll(storeFile() + QStringLiteral("-journal"), "not a companion of this store"));
        const auto copy =
            StoreBackup::takeCopy(StoreBackup::Kind::daily, storeFile(), backupLocalTime(4, 9), root(), m_files);
        QVERIFY(copy);
        QCOMPARE(entries(*copy), (QStringList{"scrivet.store", "scrivet.store-shm", "scrivet.store-wal"}));
        QCOMPARE(readAll(*copy + QStringLiteral("/scrivet.store-wal")), QByteArray("log"));

        // A second copy in the same second takes the place of the first whole.
        QVERIFY(QFile::remove(storeFile() + QStringLiteral("-wal")));
        // With the log gone and the main file changed, a second copy merged into the first would
        // leave the old scrivet.store-wal beside the new main file. The shorter list below shows
        // that the folder was replaced.
        QVERIFY(writeAll(storeFile(), "main, later"));
        QCOMPARE(StoreBackup::takeCopy(StoreBackup::Kind::daily, storeFile(), backupLocalTime(4, 9), root(), m_files),
                 copy);
        QCOMPARE(entries(*copy), (QStringList{"scrivet.store", "scrivet.store-shm"}));
        QCOMPARE(readAll(*copy + QStringLiteral("/scrivet.store")), QByteArray("main, later"));
        QCOMPARE(entries(kindFolder(StoreBackup::Kind::daily)), QStringList{QFileInfo(*copy).fileName()});
    }

    void keepsTheNewestCopiesOfTheKindJustCopied_data()
    {
        QTest::addColumn<StoreBackup::Kind>("kind");
        QTest::addColumn<StoreBackup::Kind>("other");
        QTest::newRow("pre-migration") << StoreBackup::Kind::preMigration << StoreBackup::Kind::daily;
        QTest::newRow("daily") << StoreBackup::Kind::daily << StoreBackup::Kind::preMigration;
    }

    void keepsTheNewestCopiesOfTheKindJustCopied()
    {
        QFETCH(StoreBackup::Kind, kind);
        QFETCH(StoreBackup::Kind, other);
        const int keep = StoreBackup::retention(kind);
        makeCopies(kind, keep);
        // 25 is above both limits, 20 and 14, so pruning the wrong kind would show in the count.
        makeCopies(other, 25);
        QVERIFY(QDir().mkpath(kindFolder(kind) + QStringLiteral("/.hidden")));
        QVERIFY(QDir().mkpath(QFileInfo(storeFile()).absolutePath()));
        QVERIFY(writeAll(storeFile(), "store"));

        const QStringList before = entries(kindFolder(kind));
        const auto copy = StoreBackup::takeCopy(kind, storeFile(), backupLocalTime(4, 9), root(), m_files);
        QVERIFY(copy);
        // For the daily kind, 14 copies and the new one make 15, so the oldest goes and 14 stay.
        // ".hidden" heads the sorted list, which is why two names are cut here and one is put
        // back.
        QStringList expected = before.mid(2); // ".hidden" and the oldest copy go out of the count
        expected.prepend(QStringLiteral(".hidden"));
        expected.append(QFileInfo(*copy).fileName());
        QCOMPARE(entries(kindFolder(kind)), expected);
        QCOMPARE(entries(kindFolder(other)).size(), 25);

        // A stray name that is not a time sorts after every copy and stays.
        QVERIFY(QDir().mkpath(kindFolder(kind) + QStringLiteral("/notes")));
        // "notes" takes one of the counted places, so one more real copy goes. For the daily kind
        // 12 old copies, the new one and "notes" make 14, and ".hidden", outside the count, makes
        // 15.
        StoreBackup::prune(kind, root(), m_files);
        QStringList names = entries(kindFolder(kind));
        QCOMPARE(names.size(), keep + 1);
        QVERIFY(names.contains(QStringLiteral("notes")));
        QVERIFY(names.contains(QStringLiteral(".hidden")));
        QVERIFY(!names.contains(expected.at(1)));
    }

    void aFailedCopyLeavesNoFolderAndPrunesNothing()
    {
        makeCompatibleStore();
        // 15 is one above the daily limit, so a prune after the failed copy would bring the count
        // down to 14.
        makeCopies(StoreBackup::Kind::daily, 15);
        QVERIFY(QDir().mkpath(storeFile() + QStringLiteral("-wal"))); // cannot be read as a file
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^\\[StoreBackup\\] daily backup failed: .+")));
        QCOMPARE(StoreBackup::takeCopy(StoreBackup::Kind::daily, storeFile(), backupLocalTime(4, 9), root(), m_files),
                 std::nullopt);
        const QStringList names = entries(kindFolder(StoreBackup::Kind::daily));
        QCOMPARE(names.size(), 15);
        QVERIFY(!names.contains(StoreBackup::timestamp(backupLocalTime(4, 9))));
        // The failed attempt must not pass for the day's copy, or no other would be tried that
        // day.
        QVERIFY(!StoreBackup::hasBackupForDay(StoreBackup::Kind::daily, backupLocalTime(4, 9), root()));
    }

    void aFullBackupsDiskLeavesNoCopyAndTheDayIsTriedAgain()
    {
        if (!isRoot())
            QSKIP("mounting a small disk needs root");
        MountedFolder disk(root(), QByteArray("size=16k"));
        if (!disk.mounted())
            QSKIP("this machine refuses a tmpfs mount");
        QVERIFY(QDir().mkpath(QFileInfo(storeFile()).absolutePath()));
        // A store of 256 KB cannot fit on the 16 KB disk. Both kinds are tried, each with its own
        // warning, so a failed pre-migration copy does not hold back the daily one.
        QVERIFY(writeAll(storeFile(), QByteArray(256 * 1024, 's')));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^\\[StoreBackup\\] pre-migration "
                                                               "backup failed: .+")));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^\\[StoreBackup\\] daily backup failed: .+")));
        QCOMPARE(run(backupLocalTime(4, 9)), QStringList());
        QCOMPARE(entries(kindFolder(StoreBackup::Kind::daily)), QStringList());
        QCOMPARE(entries(kindFolder(StoreBackup::Kind::preMigration)), QStringList());

        QVERIFY(writeAll(storeFile(), QByteArray(1024, 's')));
        // The failed daily attempt left the day open, and 1024 equal bytes are no database, so the
        // schema cannot be confirmed and a pre-migration copy is due as well: two copies.
        QCOMPARE(run(backupLocalTime(4, 10)).size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestStoreBackup)
#include "tst_store_backup.moc"
