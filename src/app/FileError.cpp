/*
 * Holds a failed file operation as data and builds one English sentence from it on demand. The
 * kind picks the verb phrase, which the path and reason follow.
 */
#include "app/FileError.h"

#include <cstring>

namespace scrivet {

FileError::FileError(Kind kind, QString path, QString reason, QString source)
    : m_kind(kind)
    , m_path(std::move(path))
    , m_reason(std::move(reason))
    , m_source(std::move(source))
{
}

// The error number is a parameter so that callers can save errno before their cleanup calls change
// it.
FileError FileError::fromErrno(Kind kind, const QString &path, int error, const QString &source)
{
    return FileError(kind, path, QString::fromLocal8Bit(std::strerror(error)), source);
}

QString FileError::description() const
{
    QString action;
    switch (m_kind) {
    case Kind::createFolder: action = QStringLiteral("create the folder"); break;
    case Kind::read: action = QStringLiteral("read"); break;
    case Kind::write: action = QStringLiteral("write"); break;
    case Kind::copy: action = QStringLiteral("copy to"); break;
    case Kind::move:
        action = m_source.isEmpty() ? QStringLiteral("move a file to") : QStringLiteral("move %1 to").arg(m_source);
        break;
    case Kind::link: action = QStringLiteral("give %1 the name").arg(m_source); break;
    case Kind::remove: action = QStringLiteral("remove"); break;
    case Kind::safetyCopy: action = QStringLiteral("make a safety copy of"); break;
    }
    // Passing all three to one arg() call fills the markers in a single pass, so a "%2" inside a
    // path stays as text.
    return QStringLiteral("Could not %1 %2: %3").arg(action, m_path, m_reason);
}

} // namespace scrivet
