#pragma once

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

    StoreError() = default;
    // `diskFull` when the disk had no room for the store's files.
    StoreError(Kind kind, QString detail, bool diskFull = false)
        : m_kind(kind)
        , m_detail(std::move(detail))
        , m_diskFull(diskFull)
    {
    }

    Kind kind() const { return m_kind; }
    // Whether it failed for want of room on the disk: nothing is damaged,
    // and it goes once room is made.
    bool isDiskFull() const { return m_diskFull; }
    // The sentence a screen shows.
    QString description() const;
    // What SQLite or the file system reported, for the log.
    const QString &detail() const { return m_detail; }

private:
    Kind m_kind = Kind::saveFailed;
    QString m_detail;
    bool m_diskFull = false;
};

} // namespace scrivet::store

Q_DECLARE_METATYPE(scrivet::store::StoreError)
