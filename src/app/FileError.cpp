#include "app/FileError.h"

#include <cstring>

namespace scrivet {

QString FileError::description() const
{
    return QStringLiteral("Could not %1 %2: %3").arg(action, path, reason);
}

FileError FileError::fromErrno(const QString &action, const QString &path, int error)
{
    return FileError{action, path, QString::fromLocal8Bit(std::strerror(error))};
}

} // namespace scrivet
