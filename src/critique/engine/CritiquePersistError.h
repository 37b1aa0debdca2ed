#pragma once

#include <QString>
#include <QUuid>
#include <optional>

namespace scrivet {

// Why a finished reading could not be stored.
class CritiquePersistError {
public:
    enum class Kind {
        // The reading's record file could not be written.
        storeWriteFailed,
        // The store file refused the save.
        saveFailed,
    };

    CritiquePersistError(Kind kind, QString description, QString detail)
        : m_kind(kind)
        , m_description(std::move(description))
        , m_detail(std::move(detail))
    {
    }

    // A refused save leaves the reading in the context under `readingID`, so
    // the next save that goes through writes it.
    CritiquePersistError(QString description, QString detail, const QUuid &readingID)
        : m_kind(Kind::saveFailed)
        , m_description(std::move(description))
        , m_detail(std::move(detail))
        , m_readingID(readingID)
    {
    }

    Kind kind() const { return m_kind; }
    // The underlying error's own sentence.
    const QString &description() const { return m_description; }
    const QString &detail() const { return m_detail; }
    // The reading left pending in the context after a refused save.
    const std::optional<QUuid> &readingID() const { return m_readingID; }

private:
    Kind m_kind;
    QString m_description;
    QString m_detail;
    std::optional<QUuid> m_readingID;
};

} // namespace scrivet
