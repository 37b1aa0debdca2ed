/*
 * Carries a prepared statement through its life: prepare, bind, step, read columns, reset for
 * another round, finalize. A failed prepare is kept as text for the caller to check, while a
 * failed step throws. The object owns the statement handle but only borrows the connection, which
 * it also asks for error details.
 */
#include "store/Statement.h"

#include <QStringEncoder>
#include <sqlite3.h>

namespace scrivet::store {

namespace {

// Call this right after the failure: SQLite's message and system errno belong to the connection,
// and a later call can replace them.
SqliteError errorOf(sqlite3 *db, int code)
{
    return SqliteError(code, QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_system_errno(db));
}

} // namespace

// Bad SQL does not throw here: the message is kept and the handle stays null, so callers check
// `isValid()` before binding.
Statement::Statement(sqlite3 *db, const QString &sql, bool persistent) : m_db(db)
{
    const QByteArray utf8 = sql.toUtf8();
    const unsigned flags = persistent ? SQLITE_PREPARE_PERSISTENT : 0;
    const int rc = sqlite3_prepare_v3(db, utf8.constData(), static_cast<int>(utf8.size()), flags, &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        m_prepareError = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

// Leaves null behind, so only one of the two objects finalizes the handle.
Statement::Statement(Statement &&other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr))
    , m_db(other.m_db)
    , m_prepareError(std::move(other.m_prepareError))
{
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_db = other.m_db;
        m_prepareError = std::move(other.m_prepareError);
    }
    return *this;
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

void Statement::bindNull(int index)
{
    sqlite3_bind_null(m_stmt, index);
}

void Statement::bindText(int index, const QString &value)
{
    // Encoded once, straight into memory SQLite takes over, so a long text is
    // neither copied a second time nor held twice while it is written.
    QStringEncoder encoder(QStringEncoder::Utf8);
    // The extra byte keeps the size above zero for an empty text, since `sqlite3_malloc64(0)`
    // returns null.
    const qsizetype capacity = encoder.requiredSpace(value.size()) + 1;
    auto *buffer = static_cast<char *>(sqlite3_malloc64(static_cast<sqlite3_uint64>(capacity)));
    if (!buffer) {
        const QByteArray utf8 = value.toUtf8();
        sqlite3_bind_text64(m_stmt, index, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT,
                            SQLITE_UTF8);
        return;
    }
    const char *end = encoder.appendToBuffer(buffer, value);
    // SQLite calls `sqlite3_free` on the buffer even when the bind fails, so it must not be freed
    // here as well.
    sqlite3_bind_text64(m_stmt, index, buffer, static_cast<sqlite3_uint64>(end - buffer), sqlite3_free, SQLITE_UTF8);
}

void Statement::bindInt64(int index, qint64 value)
{
    sqlite3_bind_int64(m_stmt, index, value);
}

void Statement::bindDouble(int index, double value)
{
    sqlite3_bind_double(m_stmt, index, value);
}

void Statement::bindBlob(int index, const QByteArray &value)
{
    // A zero-length blob must still be a blob, not NULL.
    sqlite3_bind_blob64(m_stmt, index, value.isEmpty() ? "" : value.constData(),
                        static_cast<sqlite3_uint64>(value.size()), SQLITE_TRANSIENT);
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Copied before the reset, which may touch the connection's error state. The reset lets the
    // statement be bound and run again after the throw.
    const SqliteError error = errorOf(m_db, rc);
    sqlite3_reset(m_stmt);
    throw error;
}

void Statement::run()
{
    while (step()) { }
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QString Statement::text(int column) const
{
    // Text first, then bytes: the text call may convert the value, and the size must be that of
    // the UTF-8 result. NULL gives a null pointer and size 0, hence a null string.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    return QString::fromUtf8(data, size);
}

qint64 Statement::int64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

QByteArray Statement::blob(int column) const
{
    // NULL and a zero-length blob both arrive as a null pointer with size 0; `isNull()` tells them
    // apart.
    const void *data = sqlite3_column_blob(m_stmt, column);
    const int size = sqlite3_column_bytes(m_stmt, column);
    return QByteArray(static_cast<const char *>(data), size);
}

void execute(sqlite3 *db, const QString &sql)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        SqliteError error(rc, QString::fromUtf8(message ? message : sqlite3_errmsg(db)), sqlite3_system_errno(db));
        // SQLite allocated the message, and the error already holds a copy, so it is released
        // before the throw.
        sqlite3_free(message);
        throw error;
    }
}

} // namespace scrivet::store
