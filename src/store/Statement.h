#pragma once

#include "store/SqliteError.h"

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace scrivet::store {

// One prepared SQLite statement. Values only ever reach SQL through the bind
// functions; indexes are 1-based for binding and 0-based for columns, as in
// SQLite itself.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3 *db, const QString &sql, bool persistent = true);
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    ~Statement();

    bool isValid() const { return m_stmt != nullptr; }
    // The SQLite error text when preparing failed.
    const QString &prepareError() const { return m_prepareError; }

    void bindNull(int index);
    void bindText(int index, const QString &value);
    void bindInt64(int index, qint64 value);
    void bindDouble(int index, double value);
    void bindBlob(int index, const QByteArray &value);

    // Steps once: true while a row is available. Throws SqliteError on failure.
    bool step();
    // Runs to completion, ignoring rows. Throws SqliteError on failure.
    void run();
    // Resets for another run and clears the bindings.
    void reset();

    bool isNull(int column) const;
    QString text(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    QByteArray blob(int column) const;

private:
    sqlite3_stmt *m_stmt = nullptr;
    sqlite3 *m_db = nullptr;
    QString m_prepareError;
};

// Runs SQL without parameters (schema statements and pragmas). Throws
// SqliteError on failure.
void execute(sqlite3 *db, const QString &sql);

} // namespace scrivet::store
