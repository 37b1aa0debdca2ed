/*
 * Tests how a scrivet store is opened from disk: on a first launch, over several days, with an
 * outdated schema record, with damaged or empty files, while another connection holds it, and on
 * disks that refuse writes. Each test builds a real store under a temporary data folder, changes
 * the files or the clock, launches again, and then checks both the returned result and what lies
 * on disk. An open yields either a context or a failure value, and the tests look at the failure's
 * paths, its underlying error and the backups it lists. The clock is set by hand, because copies
 * are due by calendar day and are named after the time they were taken.
 */
#include "PlainSql.h"
#include "TestFolders.h"
#include "app/AppFolders.h"
#include "app/ScrivetStore.h"
#include "app/StoreBackup.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// Seconds are fixed at 7 and the month is March 2026, so localTime(4, 9) is the moment that the
// data rows spell as 2026-03-04T09-00-07.
QDateTime localTime(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute, 7));
}

// Takes the result by value so that the context can be moved out of the variant. A failure is
// logged and becomes null, which lets a test write QVERIFY(opened(...)); a test that needs the
// failure's details keeps the result itself instead.
std::unique_ptr<store::Context> opened(ScrivetStore::OpenResult result)
{
    if (auto *failure = std::get_if<ScrivetStore::OpenFailure>(&result)) {
        qWarning() << failure->errorDescription();
        return nullptr;
    }
    return std::move(std::get<std::unique_ptr<store::Context>>(result));
}

} // namespace

class TestScrivetStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Data folder of the current test. It is only a path: init() does not create it, so a test can
    // put a plain file there or check that nothing has appeared.
    QString m_data;
    // Held by pointer so that init() can replace it with one built on the new data folder.
    std::unique_ptr<FileManager> m_files;
    // Passed by reference into every open, so moving it between two launches is how a test lets
    // days go by.
    ManualClock m_clock{localTime(4, 9)};

    QString root() const { return m_data + QStringLiteral("/Scrivet Dazu"); }
    QString storeFile() const { return root() + QStringLiteral("/store/scrivet.store"); }
    QString backups() const { return root() + QStringLiteral("/backups"); }

    // With neither path given, the store and backups locations come from m_files, that is, from
    // root(). Nothing is kept between calls, so each one stands for a separate start of the
    // application.
    ScrivetStore::OpenResult launch() { return ScrivetStore::open(std::nullopt, std::nullopt, *m_files, m_clock); }

    // A store holding one piece of `paragraphs` paragraphs, closed again.
    void makeStore(int paragraphs)
    {
        // The context lives only until this function returns. The store is therefore closed before
        // a test damages the file or launches again.
        auto context = opened(launch());
        QVERIFY(context);
        // The context takes ownership, and the returned pointer is used below to link each
        // paragraph to its project.
        auto *project = context->insert(std::make_unique<Project>(QStringLiteral("Kept"), QString(), std::nullopt,
                                                                  std::nullopt, Phase::composition, m_clock));
        for (int i = 0; i < paragraphs; ++i) {
            auto *paragraph = context->insert(std::make_unique<Paragraph>(
                QStringLiteral("Paragraph %1 with enough words to fill a page or two of the store.").arg(i), i,
                m_clock));
            paragraph->project.set(project);
        }
        QVERIFY(context->save());
    }

    // Half the store file gone.
    void cutShort()
    {
        QFile file(storeFile());
        // Dividing before multiplying rounds the middle down to a multiple of 4096: a file of
        // 102400 bytes has its middle at 51200, which gives 12 * 4096 = 49152. A file under 8192
        // bytes would be cut to nothing, a different case with its own rules, so callers make a
        // store of 2000 paragraphs first.
        QVERIFY(file.resize(file.size() / 2 / 4096 * 4096));
    }

    // A page in the middle of the store overwritten; the header and the
    // size stay right.
    void damageInside()
    {
        QFile file(storeFile());
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The same rounding as in cutShort(). From 8192 bytes upwards the offset is at least 4096
        // and the block written ends within the file, which is what keeps the header and the size
        // as they were.
        QVERIFY(file.seek(file.size() / 2 / 4096 * 4096));
        QCOMPARE(file.write(QByteArray(4096, '\xff')), 4096);
    }

    // Names of the copies of one kind, such as "daily" or "damaged", without their paths.
    QStringList copies(const QString &kind) const { return entries(backups() + u'/' + kind); }

private Q_SLOTS:
    // Qt Test runs this before every test function and again before every data row. The random
    // folder name keeps rows from seeing each other's files inside the shared temporary directory,
    // and the clock goes back because most tests move it.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_data = m_dir.filePath(QStringLiteral("data-%1").arg(QRandomGenerator::global()->generate()));
        m_files = std::make_unique<FileManager>(m_data);
        m_clock.set(localTime(4, 9));
    }

    void firstLaunchMakesTheFoldersAndAnEmptyStore()
    {
        auto context = opened(launch());
        QVERIFY(context);
        QCOMPARE(context->path(), storeFile());
        QVERIFY(QFileInfo(storeFile()).isFile());
        QVERIFY(context->fetch<Project>().isEmpty());
        QVERIFY2(!QFileInfo::exists(backups()), "no store file, so no copy and no backups folder");
        // Masking leaves just the two read bits, so the comparison with an empty set holds only if
        // neither the group nor others can read the folder.
        QCOMPARE(QFileInfo(root()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    }

    void launchesOverSeveralDays()
    {
        makeStore(3);
        // makeStore() has launched once already, but there was no store file at that point and so
        // nothing to copy.
        QCOMPARE(entries(backups()), QStringList());

        // The first launch that finds a store file copies it once that day.
        m_clock.set(localTime(4, 10));
        QVERIFY(opened(launch()));
        // Worked out before the clock moves on, since the copy's folder is named after the time of
        // the launch that made it.
        const QString firstCopy = backups() + QStringLiteral("/daily/") + StoreBackup::timestamp(m_clock.now());
        QCOMPARE(entries(backups()), QStringList{QStringLiteral("daily")});
        QCOMPARE(entries(backups() + QStringLiteral("/daily")), QStringList{QFileInfo(firstCopy).fileName()});
        QVERIFY(QFileInfo(firstCopy + QStringLiteral("/scrivet.store")).isFile());

        // Almost fourteen hours later but still the 4th, so no second copy is taken.
        m_clock.set(localTime(4, 23, 59));
        QVERIFY(opened(launch()));
        QCOMPARE(entries(backups() + QStringLiteral("/daily")).size(), 1);

        // Two minutes after the previous launch, yet a new date. A copy is due per calendar day,
        // not per 24 hours.
        m_clock.set(localTime(5, 0, 1));
        QVERIFY(opened(launch()));
        QCOMPARE(entries(backups() + QStringLiteral("/daily")).size(), 2);
        QVERIFY2(!QFileInfo::exists(backups() + QStringLiteral("/pre-migration")), "a compatible store needs none");

        // The copy is a whole store in its own right.
        auto copy = store::Context::open(firstCopy + QStringLiteral("/scrivet.store"));
        QVERIFY(copy);
        const QList<Project *> projects = copy->fetch<Project>();
        QCOMPARE(projects.size(), 1);
        QCOMPARE(projects.first()->paragraphs().size(), 3);
    }

    void anIncompatibleStoreIsCopiedBeforeItOpens()
    {
        makeStore(1);
        // Altering the recorded value for one entity is enough to make the store count as
        // incompatible, while its data stays intact. The connection is a temporary and is gone
        // before the launch.
        QVERIFY(PlainSql(storeFile())
                    .exec(QStringLiteral("UPDATE ScrivetMetadata SET value = 'changed' "
                                         "WHERE key = 'entity:Paragraph'")));
        // Two days on, the daily copy is due as well. One launch then makes both kinds, and both
        // carry that launch's timestamp.
        m_clock.set(localTime(6, 8));
        QVERIFY(opened(launch()));
        const QString name = StoreBackup::timestamp(m_clock.now());
        QCOMPARE(entries(backups() + QStringLiteral("/pre-migration")), QStringList{name});
        QCOMPARE(entries(backups() + QStringLiteral("/daily")), QStringList{name});
    }

    // Opening may update an incompatible store; without the copy that would
    // undo it, the store is not opened at all.
    void anIncompatibleStoreWhoseSafetyCopyFailsIsNotOpened_data()
    {
        QTest::addColumn<bool>("backupsFolderMissing");
        // The two rows block the copy at different points: in the first the backups folder is
        // there but read-only, in the second a plain file occupies its path.
        QTest::newRow("copy fails") << false;
        QTest::newRow("backups folder cannot be made") << true;
    }
    void anIncompatibleStoreWhoseSafetyCopyFailsIsNotOpened()
    {
        QFETCH(bool, backupsFolderMissing);
        makeStore(1);
        QVERIFY(PlainSql(storeFile())
                    .exec(QStringLiteral("UPDATE ScrivetMetadata SET value = 'changed' "
                                         "WHERE key = 'entity:Paragraph'")));
        // Read after the SQL change, so the final comparison shows that the refused launch itself
        // wrote nothing to the store.
        const QByteArray before = readAll(storeFile());
        // Declared outside the branch so that the read-only folder lasts through the launch below.
        std::unique_ptr<ReadOnlyFolder> readOnly;
        if (backupsFolderMissing) {
            QVERIFY(writeAll(backups(), "a file where the backups folder should be"));
        } else {
            readOnly = std::make_unique<ReadOnlyFolder>(backups());
            if (!readOnly->ready())
                QSKIP("this machine refuses a read-only mount");
        }

        // Must be registered before the launch. Qt Test fails the test if the expected message
        // never arrives, so this also checks that the refusal is logged. The path is escaped
        // because its dots would otherwise match any character.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^\\[ScrivetStore\\] not opening ") +
                                                QRegularExpression::escape(storeFile()) +
                                                QStringLiteral(": Could not make a safety copy of ")));
        ScrivetStore::OpenResult result = launch();
        auto *failure = std::get_if<ScrivetStore::OpenFailure>(&result);
        QVERIFY(failure);
        QCOMPARE(failure->storeURL, QUrl::fromLocalFile(storeFile()));
        QVERIFY(failure->backupsMade.isEmpty());
        // The error comes from the file system and not from the store, as the failure happened
        // while copying.
        QVERIFY(std::holds_alternative<FileError>(failure->underlying));
        QVERIFY(
            failure->errorDescription().startsWith(QStringLiteral("Could not make a safety copy of ") + storeFile()));
        QCOMPARE(readAll(storeFile()), before);
    }

    void aStoreThatIsNoDatabaseFails_data()
    {
        QTest::addColumn<QString>("damage");
        // Kinds of copy the failing launch is expected to make, in the order in which the failure
        // lists them.
        QTest::addColumn<QStringList>("kindsCopied");
        // A damaged store is copied aside, never into the kinds of good copies.
        QTest::newRow("random bytes") << "random" << QStringList{"damaged"};
        QTest::newRow("truncated copy") << "truncated" << QStringList{"damaged"};
        QTest::newRow("damaged inside") << "inside" << QStringList{"damaged"};
        // With a copy beside it, an empty file may be a store cut to nothing.
        QTest::newRow("an empty file beside a copy") << "empty" << QStringList{};
    }

    void aStoreThatIsNoDatabaseFails()
    {
        QFETCH(QString, damage);
        QFETCH(QStringList, kindsCopied);
        if (damage == u"random") {
            // This branch never calls makeStore(), so the folder for the store file has to be made
            // by hand.
            QDir().mkpath(QFileInfo(storeFile()).absolutePath());
            QByteArray noise(40000, Qt::Uninitialized);
            // The fixed seed gives the same bytes on every run. The buffer is filled in four-byte
            // units, 40000 / 4 = 10000 of them, so the size must stay divisible by 4 or the last
            // bytes would remain uninitialized.
            QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
            QVERIFY(writeAll(storeFile(), noise));
        } else if (damage == u"empty") {
            // The launch on the 5th takes a daily copy before the file is emptied. That copy is
            // what makes the empty file a failure; without one, a new store would be started
            // there.
            makeStore(2);
            m_clock.set(localTime(5, 9));
            QVERIFY(opened(launch()));
            QCOMPARE(copies(QStringLiteral("daily")).size(), 1);
            QVERIFY(writeAll(storeFile(), QByteArray()));
        } else {
            makeStore(2000);
            if (damage == u"truncated")
                cutShort();
            else
                damageInside();
        }
        const QByteArray before = readAll(storeFile());

        // Later than any copy made above, so a daily copy would be due too. The expected list
        // shows that a store which fails its check gets none.
        m_clock.set(localTime(7, 9));
        const QString name = StoreBackup::timestamp(m_clock.now());
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^\\[ScrivetStore\\] failed to open ") +
                                                QRegularExpression::escape(storeFile()) + QStringLiteral(": .+")));
        ScrivetStore::OpenResult result = launch();
        auto *failure = std::get_if<ScrivetStore::OpenFailure>(&result);
        QVERIFY(failure);
        QCOMPARE(failure->storeURL, QUrl::fromLocalFile(storeFile()));
        QCOMPARE(failure->backupsURL, std::optional(QUrl::fromLocalFile(backups())));
        QVERIFY(std::holds_alternative<store::StoreError>(failure->underlying));
        QVERIFY(!failure->errorDescription().isEmpty());

        QList<QUrl> expected;
        for (const QString &kind : kindsCopied)
            expected.append(QUrl::fromLocalFile(backups() + u'/' + kind + u'/' + name));
        // For the empty file the list is empty, so this also checks that no copy was made of it.
        QCOMPARE(failure->backupsMade, expected);
        // The copy aside must match the damaged file byte for byte, with no attempt at repair.
        for (const QUrl &copy : expected)
            QCOMPARE(readAll(copy.toLocalFile() + QStringLiteral("/scrivet.store")), before);

        QCOMPARE(readAll(storeFile()), before);
        // The failed open must not leave a log or other side file next to the store.
        QCOMPARE(entries(QFileInfo(storeFile()).absolutePath()), QStringList{QStringLiteral("scrivet.store")});
    }

    // A first launch on a full disk leaves an empty store file and no copy:
    // the next launch starts a new store there. Any copy, of whatever kind,
    // keeps the empty file refused.
    void anEmptyStoreWithoutAnyCopyStartsAnew_data()
    {
        // What lies next to the empty store file: nothing, the word "log" for an empty log file,
        // or else a folder path to create below the backups folder.
        QTest::addColumn<QString>("besides");
        QTest::addColumn<bool>("opens");
        QTest::newRow("no backups folder") << "" << true;
        // A copy still under .in-progress does not count as a copy, so the store may start anew.
        QTest::newRow("kind folders without copies") << "daily/.in-progress/2026-03-04T09-00-07" << true;
        QTest::newRow("an empty log") << "log" << true;
        QTest::newRow("a damaged copy") << "damaged/2026-03-04T09-00-07" << false;
        QTest::newRow("a copy before a migration") << "pre-migration/2026-03-04T09-00-07" << false;
    }

    void anEmptyStoreWithoutAnyCopyStartsAnew()
    {
        QFETCH(QString, besides);
        QFETCH(bool, opens);
        QVERIFY(QDir().mkpath(QFileInfo(storeFile()).absolutePath()));
        QVERIFY(writeAll(storeFile(), QByteArray()));
        if (besides == u"log")
            QVERIFY(writeAll(storeFile() + QStringLiteral("-wal"), QByteArray()));
        else if (!besides.isEmpty())
            QVERIFY(QDir().mkpath(backups() + u'/' + besides));

        // Both outcomes log a warning, with different wording. Starting anew over an empty file is
        // reported even though the launch succeeds.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(opens ? QStringLiteral("^\\[ScrivetStore\\] .+ is empty and no copy")
                                                      : QStringLiteral("^\\[ScrivetStore\\] failed to open ")));
        auto context = opened(launch());
        QCOMPARE(bool(context), opens);
        if (!opens) {
            // A refused empty file must stay empty, with no new store begun in it.
            QCOMPARE(QFileInfo(storeFile()).size(), 0);
            return;
        }
        context->insert(std::make_unique<Project>(QStringLiteral("Written"), QString(), std::nullopt, std::nullopt,
                                                  Phase::composition, m_clock));
        QVERIFY(context->save());
        // The assignment below runs launch() before it releases the old context, so without this
        // reset the store would still be open during the second launch.
        context.reset();
        context = opened(launch());
        QVERIFY(context);
        // The second launch finds the saved project, which shows that the new store was really
        // written to the formerly empty file.
        QCOMPARE(context->fetch<Project>().size(), 1);
    }

    // However often a damaged store is launched, it is copied aside once and
    // the copies that passed the check stay.
    void aDamagedStoreIsCopiedAsideOnce()
    {
        makeStore(2000);
        m_clock.set(localTime(4, 10));
        QVERIFY(opened(launch()));
        // Taken while the store was still whole; the list is compared again after all the failing
        // launches.
        const QStringList goodCopies = copies(QStringLiteral("daily"));
        QCOMPARE(goodCopies.size(), 1);
        cutShort();

        // Twenty-four launches, each on a new day, so a copy would be due every time if the store
        // were sound.
        for (int day = 5; day <= 28; ++day) {
            m_clock.set(localTime(day, 9));
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^\\[ScrivetStore\\] failed to open ")));
            ScrivetStore::OpenResult result = launch();
            auto *failure = std::get_if<ScrivetStore::OpenFailure>(&result);
            QVERIFY(failure);
            // Only the launch on the 5th reports a copy. The later ones find the same damage
            // already copied aside.
            QCOMPARE(failure->backupsMade.size(), day == 5 ? 1 : 0);
        }
        QCOMPARE(copies(QStringLiteral("damaged")), QStringList{StoreBackup::timestamp(localTime(5, 9))});
        QCOMPARE(copies(QStringLiteral("daily")), goodCopies);
        QVERIFY(!QFileInfo::exists(backups() + QStringLiteral("/pre-migration")));

        // Damaged again in another way: one more copy aside.
        QFile file(storeFile());
        // One more block of 4096 bytes is removed, so the file no longer matches the copy from the
        // 5th.
        QVERIFY(file.resize(file.size() - 4096));
        m_clock.set(localTime(29, 9));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[ScrivetStore\\] failed to open ")));
        QVERIFY(std::holds_alternative<ScrivetStore::OpenFailure>(launch()));
        QCOMPARE(copies(QStringLiteral("damaged")).size(), 2);
    }

    // Every launch refuses a store cut short before anything writes; damage
    // inside the pages is found by reading the whole file, which happens
    // after an exit that left the log behind and before a backup copy.
    void damageIsFoundBeforeAnythingWrites_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("logLeft");
        // Whether the launch falls on a day that has no daily copy yet.
        QTest::addColumn<bool>("copyDue");
        QTest::newRow("cut short, clean exit, no copy due") << "truncated" << false << false;
        QTest::newRow("cut short, log left") << "truncated" << true << false;
        QTest::newRow("inside, log left") << "inside" << true << false;
        QTest::newRow("inside, a daily copy due") << "inside" << false << true;
    }

    void damageIsFoundBeforeAnythingWrites()
    {
        QFETCH(QString, damage);
        QFETCH(bool, logLeft);
        QFETCH(bool, copyDue);
        makeStore(2000);
        m_clock.set(localTime(4, 10));
        QVERIFY(opened(launch())); // today's copy taken
        if (damage == u"truncated")
            cutShort();
        else
            damageInside();
        // An empty file with the log's name is enough to stand for an exit that left its log
        // behind.
        if (logLeft)
            QVERIFY(writeAll(storeFile() + QStringLiteral("-wal"), QByteArray()));
        const QByteArray before = readAll(storeFile());
        // The daily copy was taken on the 4th at 10:00. A launch at 11:00 that day owes none,
        // while one on the 5th does.
        m_clock.set(copyDue ? localTime(5, 9) : localTime(4, 11));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[ScrivetStore\\] failed to open ")));
        ScrivetStore::OpenResult result = launch();
        QVERIFY(std::holds_alternative<ScrivetStore::OpenFailure>(result));
        QCOMPARE(readAll(storeFile()), before);
        // Still only the copy taken before the damage, even in the row where another was due: the
        // damaged store goes to its own kind instead.
        QCOMPARE(copies(QStringLiteral("daily")).size(), 1);
        QCOMPARE(copies(QStringLiteral("damaged")).size(), 1);
    }

    void aRootThatCannotBeMadeNamesNoStoreFile()
    {
        // A plain file at the data folder's path means that the application folder inside it
        // cannot be created.
        QVERIFY(writeAll(m_data, "a file where the data folder should be"));
        ScrivetStore::OpenResult result = launch();
        auto *failure = std::get_if<ScrivetStore::OpenFailure>(&result);
        QVERIFY(failure);
        // Without an application folder there is no store path to report, so the failure names the
        // file system root and gives no backups location.
        QCOMPARE(failure->storeURL, QUrl::fromLocalFile(QStringLiteral("/")));
        QCOMPARE(failure->backupsURL, std::nullopt);
        QVERIFY(failure->backupsMade.isEmpty());
        QVERIFY(std::holds_alternative<FileError>(failure->underlying));
    }

    void aReadOnlyApplicationFolderFails()
    {
        ReadOnlyFolder readOnly(root());
        if (!readOnly.ready())
            QSKIP("this machine refuses a read-only mount");
        ScrivetStore::OpenResult result = launch();
        auto *failure = std::get_if<ScrivetStore::OpenFailure>(&result);
        QVERIFY(failure);
        QCOMPARE(failure->storeURL, QUrl::fromLocalFile(QStringLiteral("/")));
        QCOMPARE(failure->backupsURL, std::nullopt);
        // The URL does not say which folder was at fault, so the description has to name it.
        QVERIFY(failure->errorDescription().contains(root()));
    }

    void aGivenStoreWhoseParentCannotBeMadeFails()
    {
        // Placed beside m_data and not inside it, so that the last check can tell whether the
        // application folder was touched.
        const QString blocker =
            m_dir.filePath(QStringLiteral("blocker-%1").arg(QRandomGenerator::global()->generate()));
        QVERIFY(writeAll(blocker, "not a folder"));
        const QString given = blocker + QStringLiteral("/store/scrivet.store");
        const QString givenBackups = m_dir.filePath(QStringLiteral("given-backups"));
        ScrivetStore::OpenResult result = ScrivetStore::open(given, givenBackups, *m_files, m_clock);
        auto *failure = std::get_if<ScrivetStore::OpenFailure>(&result);
        QVERIFY(failure);
        QCOMPARE(failure->storeURL, QUrl::fromLocalFile(given));
        QCOMPARE(failure->backupsURL, std::optional(QUrl::fromLocalFile(givenBackups)));
        QVERIFY(failure->backupsMade.isEmpty());
        // One component of the given path is a plain file, which the system reports as ENOTDIR.
        // The reason is expected to be the system's own text for that error.
        QCOMPARE(std::get<FileError>(failure->underlying).reason(), QString::fromLocal8Bit(strerror(ENOTDIR)));
        QVERIFY2(!QFileInfo::exists(m_data), "a given store and backups folder leave the application folder alone");
    }

    // A try that finds the store held takes no copy; the day's copy stays
    // due until a try opens the store, which takes it, once.
    void aHeldStoreLeavesTheDaysCopyToTheTryThatOpensIt_data()
    {
        // SQL that the other connection runs to keep the store to itself.
        QTest::addColumn<QString>("hold");
        QTest::newRow("held for writing") << QStringLiteral("BEGIN EXCLUSIVE");
        // In exclusive locking mode SQLite keeps its locks after the commit, until the connection
        // closes. The store stays held although no transaction is open.
        QTest::newRow("held whole") << QStringLiteral("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                                                      "CREATE TABLE held(x); COMMIT");
    }

    void aHeldStoreLeavesTheDaysCopyToTheTryThatOpensIt()
    {
        QFETCH(QString, hold);
        makeStore(3);
        m_clock.set(localTime(5, 9));
        auto other = std::make_unique<PlainSql>(storeFile());
        QVERIFY(other->exec(hold));
        // One Opening serves all the tries below, unlike launch(), which starts afresh each time.
        // This is what lets the test see whether the due copy survives the failed tries.
        ScrivetStore::Opening opening(std::nullopt, std::nullopt, *m_files, m_clock);
        for (int shutOut = 0; shutOut < 2; ++shutOut) {
            // A wait of zero makes the try report the lock at once.
            ScrivetStore::OpenResult result = opening.next(std::chrono::milliseconds(0));
            auto *failure = std::get_if<ScrivetStore::OpenFailure>(&result);
            QVERIFY(failure);
            QVERIFY2(failure->isLocked(), qPrintable(failure->errorDescription()));
        }
        // Closing the other connection releases the store for the next try.
        other.reset();
        QVERIFY(opened(opening.next(std::chrono::milliseconds(0))));
        QCOMPARE(copies(QStringLiteral("daily")), QStringList{StoreBackup::timestamp(localTime(5, 9))});
        // The context from the previous try was a temporary and is closed by now. Opening again on
        // the same day must not add a second copy.
        QVERIFY(opened(opening.next(std::chrono::milliseconds(0))));
        QCOMPARE(copies(QStringLiteral("daily")).size(), 1);
    }

    void aFullDiskFails()
    {
        if (!isRoot())
            QSKIP("mounting a small disk needs root");
        // Mounted over the data folder before the launch, so everything the launch creates has to
        // fit into 16 KiB. The mount must outlive the launch.
        MountedFolder disk(m_data, QByteArray("size=16k"));
        if (!disk.mounted())
            QSKIP("this machine refuses a tmpfs mount");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[ScrivetStore\\] failed to open ")));
        ScrivetStore::OpenResult result = launch();
        auto *failure = std::get_if<ScrivetStore::OpenFailure>(&result);
        QVERIFY(failure);
        // The folders could still be made, so the failure names the store file and the error comes
        // from the store, not from creating a folder.
        QCOMPARE(failure->storeURL, QUrl::fromLocalFile(storeFile()));
        QVERIFY(std::holds_alternative<store::StoreError>(failure->underlying));
    }

    void theTestHostGetsAFreshStoreOfItsOwn()
    {
        // Both stores are open at the same time, so the second call cannot simply reuse the folder
        // of the first.
        auto first = opened(ScrivetStore::openForTestHost(*m_files, m_clock));
        auto second = opened(ScrivetStore::openForTestHost(*m_files, m_clock));
        QVERIFY(first && second);
        // The folder name ends in a UUID in capitals, grouped 8-4-4-4-12. The temporary path is
        // escaped because it goes into a regular expression.
        const QString pattern = QRegularExpression::escape(QDir::tempPath()) +
            QStringLiteral("/ScrivetTestHost-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-"
                           "[0-9A-F]{12}/store/scrivet\\.store");
        QVERIFY(QRegularExpression(QStringLiteral("^") + pattern + u'$').match(first->path()).hasMatch());
        QVERIFY(first->path() != second->path());
        QVERIFY(first->fetch<Project>().isEmpty());
        // init() never creates this folder, so its absence shows that the test host's stores leave
        // the application's own data alone.
        QVERIFY(!QFileInfo::exists(m_data));
        // These folders lie outside m_dir and are not removed with it. Going up from the folder
        // that holds the store file reaches the ScrivetTestHost folder, which is deleted whole.
        for (const auto *context : {first.get(), second.get()})
            QDir(QFileInfo(context->path()).absolutePath() + QStringLiteral("/..")).removeRecursively();
    }
};

// Runs the tests with a core application only, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestScrivetStore)
#include "tst_scrivet_store.moc"
