#include "PlainSql.h"
#include "TestRecords.h"
#include "store/WalCheckpointer_p.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// A text of `megabytes` million characters, told apart by `mark`.
QString longCheckpointText(int megabytes, int mark)
{
    return QStringLiteral("Entry %1 of the harbour log. ").arg(mark, 4, 10, QChar(u'0')).repeated(megabytes * 33334);
}

// A connection of the test's own in write-ahead-log mode, with a table of
// texts, as the store opens its file.
class LogConnection {
public:
    explicit LogConnection(const QString &path)
    {
        sqlite3_open(path.toUtf8().constData(), &m_db);
        run("PRAGMA journal_mode = WAL");
        run("PRAGMA synchronous = FULL");
        run("CREATE TABLE IF NOT EXISTS entry (text TEXT)");
    }
    ~LogConnection() { sqlite3_close_v2(m_db); }
    LogConnection(const LogConnection &) = delete;
    LogConnection &operator=(const LogConnection &) = delete;

    sqlite3 *db() const { return m_db; }
    bool run(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    bool insert(const QString &text)
    {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(m_db, "INSERT INTO entry (text) VALUES (?)", -1, &statement, nullptr);
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text64(statement, 1, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        const bool done = sqlite3_step(statement) == SQLITE_DONE;
        sqlite3_finalize(statement);
        return done;
    }

private:
    sqlite3 *m_db = nullptr;
};

} // namespace

class WalCheckpointerTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("log.store")); }
    qint64 fileSize(const QString &suffix = QString()) const { return QFileInfo(path() + suffix).size(); }

private slots:
    void init()
    {
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path() + suffix);
    }

    // A commit that leaves a long log is copied into the store file by the
    // checkpointer, a short one is left in the log for later.
    void longCommitsAreCopiedIntoTheFile_data()
    {
        QTest::addColumn<int>("megabytes");
        QTest::addColumn<bool>("copied");
        QTest::newRow("a short commit") << 0 << false;
        QTest::newRow("a long commit") << 5 << true;
    }

    void longCommitsAreCopiedIntoTheFile()
    {
        QFETCH(int, megabytes);
        QFETCH(bool, copied);
        LogConnection store(path());
        const auto checkpointer = detail::WalCheckpointer::attach(store.db(), path());
        QVERIFY(checkpointer);
        const qint64 before = fileSize();
        QVERIFY(store.insert(megabytes ? longCheckpointText(megabytes, 1) : QStringLiteral("A short line.")));
        checkpointer->waitUntilIdle();
        QCOMPARE(fileSize() > before + megabytes * 500000, copied);
    }

    // Once copied, the log starts over: long commits one after the other keep
    // it at about one commit's size.
    void theLogStartsOverOnceCopied()
    {
        LogConnection store(path());
        const auto checkpointer = detail::WalCheckpointer::attach(store.db(), path());
        QVERIFY(checkpointer);
        for (int mark = 0; mark < 4; ++mark) {
            QVERIFY(store.insert(longCheckpointText(5, mark)));
            checkpointer->waitUntilIdle();
        }
        const qint64 log = fileSize(QStringLiteral("-wal"));
        QVERIFY2(log < 8000000, qPrintable(QString::number(log)));
        QVERIFY(fileSize() > 20000000);
    }

    // A file the second connection cannot read in write-ahead-log mode gets
    // no checkpointer: its connection keeps checkpointing itself.
    void aFileNotInLogModeGetsNone()
    {
        sqlite3 *db = nullptr;
        sqlite3_open(path().toUtf8().constData(), &db);
        sqlite3_exec(db, "CREATE TABLE entry (text TEXT)", nullptr, nullptr, nullptr);
        QVERIFY(!detail::WalCheckpointer::attach(db, path()));
        sqlite3_close_v2(db);
    }

    // Saves one after the other, each long enough to start a checkpoint that
    // the next save overlaps, while a reader may hold an old snapshot: every
    // save succeeds, the close ends the log, and every text reads back.
    void nothingIsLostWhileCheckpointsRun_data()
    {
        QTest::addColumn<bool>("readerHoldsASnapshot");
        QTest::newRow("no reader") << false;
        QTest::newRow("a reader holds an old snapshot") << true;
    }

    void nothingIsLostWhileCheckpointsRun()
    {
        QFETCH(bool, readerHoldsASnapshot);
        QList<QUuid> ids;
        {
            auto context = store::Context::open(path());
            QVERIFY(context);
            context->insert(std::make_unique<Shelf>(QStringLiteral("First")));
            QVERIFY(context->save());
            PlainSql reader(path());
            if (readerHoldsASnapshot) {
                QVERIFY(reader.exec(QStringLiteral("BEGIN")));
                QCOMPARE(reader.rows(QStringLiteral("Shelf")), 1);
            }
            for (int mark = 0; mark < 5; ++mark) {
                ids.append(context->insert(std::make_unique<Shelf>(longCheckpointText(5, mark)))->id());
                QVERIFY(context->save());
            }
            if (readerHoldsASnapshot)
                QVERIFY(reader.exec(QStringLiteral("COMMIT")));
        }
        QVERIFY(!QFileInfo::exists(path() + QStringLiteral("-wal")));
        {
            PlainSql plain(path());
            QCOMPARE(plain.texts(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
        }
        auto context = store::Context::open(path());
        QVERIFY(context);
        for (int mark = 0; mark < ids.size(); ++mark)
            QCOMPARE(context->object<Shelf>(ids.at(mark))->name(), longCheckpointText(5, mark));
    }
};

QTEST_GUILESS_MAIN(WalCheckpointerTest)
#include "tst_wal_checkpointer.moc"
