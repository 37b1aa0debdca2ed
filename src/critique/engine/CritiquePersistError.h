#pragma once

#include <QString>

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

    Kind kind() const { return m_kind; }
    // The underlying error's own sentence.
    const QString &description() const { return m_description; }
    const QString &detail() const { return m_detail; }

private:
    Kind m_kind;
    QString m_description;
    QString m_detail;
};

} // namespace scrivet
