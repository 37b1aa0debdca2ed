#pragma once

// A real store file in a temporary folder for the record tests, reopened at
// will so values are read back from disk rather than from memory.

#include "core/Clock.h"
#include "model/project/Project.h"
#include "store/Context.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <memory>
#include <sqlite3.h>

namespace scrivet::test {

class RecordStore {
public:
    RecordStore()
    {
        createTablesFirst();
        reopen();
    }

    store::Context &context() { return *m_context; }
    ManualClock &clock() { return m_clock; }
    QString path() const { return m_dir.filePath(QStringLiteral("records.store")); }

    // Saves and opens the file again with a fresh context.
    void reopen()
    {
        if (m_context)
            QVERIFY(m_context->save());
        m_context.reset();
        store::StoreError error;
        m_context = store::Context::open(path(), &error);
        if (!m_context)
            qWarning() << error.detail;
        QVERIFY(m_context);
    }

    Project *newProject(const QString &title = QStringLiteral("Piece"))
    {
        return m_context->insert(
            std::make_unique<Project>(title, QString(), std::nullopt, std::nullopt, Phase::composition, m_clock));
    }

    template <typename T>
    T *reload(QUuid id) // by value: the old context and its records go first
    {
        reopen();
        return m_context->object<T>(id);
    }

    // Counts rows straight from the file.
    qint64 rows(const QString &table) const
    {
        sqlite3 *db = nullptr;
        sqlite3_open(path().toUtf8().constData(), &db);
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql = "SELECT COUNT(*) FROM \"" + table.toUtf8() + "\"";
        sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
        const qint64 n = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return n;
    }

    // Runs SQL on a plain connection, as an older build of the program would.
    bool exec(const QString &sql) const
    {
        sqlite3 *db = nullptr;
        sqlite3_open(path().toUtf8().constData(), &db);
        const bool ok = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return ok;
    }

private:
    // Opening a new file prepares each table's statements as soon as that
    // table is made, which fails for a table whose owner's table comes later
    // in registration order; making every table up front sidesteps that.
    void createTablesFirst() const
    {
        for (const store::Entity *entity : store::registeredEntities()) {
            for (const QString &statement : entity->createStatements())
                QVERIFY(exec(statement));
        }
    }

    QTemporaryDir m_dir;
    ManualClock m_clock{QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc())};
    std::unique_ptr<store::Context> m_context;
};

} // namespace scrivet::test
