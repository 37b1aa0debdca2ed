#pragma once

// A plain SQLite connection to a store file, as another program or an older
// build of this one would have: for tests that write rows behind the store's
// back or read what it wrote.

#include <QFile>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <sqlite3.h>

namespace scrivet::test {

class PlainSql {
public:
    explicit PlainSql(const QString &path)
    {
        if (sqlite3_open(QFile::encodeName(path).constData(), &m_db) != SQLITE_OK)
            qWarning("PlainSql: cannot open %s: %s", qPrintable(path), sqlite3_errmsg(m_db));
    }
    ~PlainSql() { sqlite3_close(m_db); }
    PlainSql(const PlainSql &) = delete;
    PlainSql &operator=(const PlainSql &) = delete;

    // Runs SQL (several statements when nothing is bound); `values` are
    // bound to its parameters in order. False on failure, with SQLite's
    // message in the log.
    bool exec(const QString &sql, const QVariantList &values = {})
    {
        if (values.isEmpty()) {
            char *message = nullptr;
            const bool ok = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK;
            if (!ok)
                qWarning("PlainSql: %s: %s", qPrintable(sql), message ? message : sqlite3_errmsg(m_db));
            sqlite3_free(message);
            return ok;
        }
        sqlite3_stmt *stmt = prepare(sql, values);
        int rc = SQLITE_ERROR;
        if (stmt) {
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) { }
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            qWarning("PlainSql: %s: %s", qPrintable(sql), sqlite3_errmsg(m_db));
        return rc == SQLITE_DONE;
    }

    // The first column of every row, as text (NULL as a null string).
    QStringList texts(const QString &sql, const QVariantList &values = {})
    {
        QStringList rows;
        sqlite3_stmt *stmt = prepare(sql, values);
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
            rows.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
        sqlite3_finalize(stmt);
        return rows;
    }

    // The first column of the first row as a number; -1 when there is no row.
    qint64 integer(const QString &sql, const QVariantList &values = {})
    {
        sqlite3_stmt *stmt = prepare(sql, values);
        const qint64 n = stmt && sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        return n;
    }

    // The number of rows of a table.
    qint64 rows(const QString &table) { return integer(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)); }

private:
    sqlite3_stmt *prepare(const QString &sql, const QVariantList &values)
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            qWarning("PlainSql: %s: %s", qPrintable(sql), sqlite3_errmsg(m_db));
            return nullptr;
        }
        for (int i = 0; i < values.size(); ++i) {
            const QVariant &value = values.at(i);
            if (value.isNull()) {
                sqlite3_bind_null(stmt, i + 1);
            } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong ||
                       value.typeId() == QMetaType::Bool) {
                sqlite3_bind_int64(stmt, i + 1, value.toLongLong());
            } else if (value.typeId() == QMetaType::Double) {
                sqlite3_bind_double(stmt, i + 1, value.toDouble());
            } else {
                const QByteArray text = value.toString().toUtf8();
                sqlite3_bind_text(stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
        return stmt;
    }

    sqlite3 *m_db = nullptr;
};

} // namespace scrivet::test
