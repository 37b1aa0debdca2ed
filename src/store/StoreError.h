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
    StoreError(Kind kind, QString detail) : m_kind(kind), m_detail(std::move(detail)) { }

    Kind kind() const { return m_kind; }
    // The sentence a screen shows.
    QString description() const;
    // What SQLite or the file system reported, for the log.
    const QString &detail() const { return m_detail; }

private:
    Kind m_kind = Kind::saveFailed;
    QString m_detail;
};

} // namespace scrivet::store

Q_DECLARE_METATYPE(scrivet::store::StoreError)
