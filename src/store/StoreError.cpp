/*
 * Narrows SQLite's failures to the two causes a writer can clear, and holds the sentence shown for
 * each kind of store failure. The sentence follows the kind alone; the cause does not change it.
 */
#include "store/StoreError.h"

namespace scrivet::store {

StoreError::Cause StoreError::causeOf(const SqliteError &error)
{
    switch (error.kind()) {
    case SqliteError::Kind::diskFull: return Cause::diskFull;
    case SqliteError::Kind::busy: return Cause::locked;
    default: return Cause::other;
    }
}

QString StoreError::description() const
{
    switch (m_kind) {
    case Kind::openFailed: return QStringLiteral("Your writing could not be opened.");
    case Kind::saveFailed:
        return QStringLiteral("Your latest changes could not be saved. They are kept and will be saved again with your "
                              "next change.");
    case Kind::readFailed: return QStringLiteral("Part of your writing could not be read.");
    }
    return {};
}

} // namespace scrivet::store
