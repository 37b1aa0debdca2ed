/*
 * Sorts SQLite's many result codes into a few kinds and gives each kind a sentence for the screen.
 * `description()` works from `kind()`, so moving a code to another kind changes its sentence as
 * well.
 */
#include "store/SqliteError.h"

#include <cerrno>
#include <sqlite3.h>

namespace scrivet::store {

SqliteError::Kind SqliteError::kind() const
{
    // The low byte of an extended code is its primary code: 2067, a failed UNIQUE, gives 19,
    // SQLITE_CONSTRAINT, so the cases need no extended codes.
    switch (m_code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Kind::busy;
    case SQLITE_FULL: return Kind::diskFull;
    // A full disk reaches SQLite as a failed write of the log or its index
    // ("disk I/O error") as often as SQLITE_FULL.
    case SQLITE_IOERR: return m_systemError == ENOSPC || m_systemError == EDQUOT ? Kind::diskFull : Kind::failed;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN: return Kind::readOnly;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return Kind::damaged;
    case SQLITE_CONSTRAINT: return Kind::refused;
    default: return Kind::failed;
    }
}

QString SqliteError::description() const
{
    switch (kind()) {
    case Kind::busy: return QStringLiteral("The store is in use by another program.");
    case Kind::diskFull: return QStringLiteral("The disk is full.");
    case Kind::readOnly: return QStringLiteral("The store file cannot be written.");
    case Kind::damaged: return QStringLiteral("The store file is damaged.");
    case Kind::refused: return QStringLiteral("The store refused a change.");
    case Kind::failed: break;
    }
    return QStringLiteral("The store could not finish what it was doing.");
}

} // namespace scrivet::store
