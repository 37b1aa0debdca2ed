#pragma once

#include "store/SqliteError.h"

#include <QMetaType>
#include <QString>

namespace scrivet::store {

// A failure of the store, with the sentence a screen shows and the technical
// detail that goes to the log.
class StoreError {
public:
    enum class Kind {
        openFailed,
        saveFailed,
        readFailed,
    };

    // What stood in the way, where the writer can clear it: nothing is
    // damaged then.
    enum class Cause {
        other,
        // The disk had no room for the store's files.
        diskFull,
        // Another program held the store's lock longer than the wait for it.
        locked,
    };

    StoreError() = default;
    StoreError(Kind kind, QString detail, Cause cause = Cause::other)
        : m_kind(kind)
        , m_detail(std::move(detail))
        , m_cause(cause)
    {
    }

    // The cause SQLite's failure tells.
    static Cause causeOf(const SqliteError &error);

    Kind kind() const { return m_kind; }
    // Whether it failed for want of room on the disk: nothing is damaged,
    // and it goes once room is made.
    bool isDiskFull() const { return m_cause == Cause::diskFull; }
    // Whether another program held the store: nothing is damaged, and it
    // goes once that program lets go.
    bool isLocked() const { return m_cause == Cause::locked; }
    // The sentence a screen shows.
    QString description() const;
    // What SQLite or the file system reported, for the log.
    const QString &detail() const { return m_detail; }

private:
    Kind m_kind = Kind::saveFailed;
    QString m_detail;
    Cause m_cause = Cause::other;
};

} // namespace scrivet::store

Q_DECLARE_METATYPE(scrivet::store::StoreError)
