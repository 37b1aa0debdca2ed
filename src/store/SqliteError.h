#pragma once

#include <QString>

namespace scrivet::store {

// A failed SQLite call, thrown inside the store and turned into a StoreError
// where it leaves it.
class SqliteError {
public:
    enum class Kind {
        busy, // another connection holds the lock
        diskFull, // no room left for the file or its journal
        readOnly, // the file or its folder cannot be written
        damaged, // the file is not a store or is corrupt
        refused, // a constraint or trigger refused the change
        failed, // anything else, a statement that did not prepare included
    };

    // `code` is SQLite's (extended) result code, `message` its text and
    // `systemError` the errno of the system call that failed, if any.
    SqliteError(int code, QString message, int systemError = 0)
        : m_code(code)
        , m_systemError(systemError)
        , m_message(std::move(message))
    {
    }

    Kind kind() const;
    int code() const { return m_code; }
    // The sentence a screen would show.
    QString description() const;
    // SQLite's message, for the log.
    const QString &detail() const { return m_message; }

private:
    int m_code;
    int m_systemError;
    QString m_message;
};

} // namespace scrivet::store
