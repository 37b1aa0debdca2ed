#pragma once

#include "app/FileError.h"
#include "app/FileManager.h"

#include <QFile>
#include <QString>
#include <cerrno>

namespace scrivet::test {

// What FileManager::writeAtomically does on a disk with no room for the
// bytes: it opens its temporary file, truncating what a write killed earlier
// left there, finds no room to write into it, removes it and throws. The
// destination stays as it was.
[[noreturn]] inline void writeAtomicallyWithNoRoom(const QString &destination)
{
    QFile temporary(FileManager::temporaryPathFor(destination));
    if (!temporary.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileError(FileError::Kind::write, temporary.fileName(), temporary.errorString());
    temporary.close();
    temporary.remove();
    throw FileError::fromErrno(FileError::Kind::write, temporary.fileName(), ENOSPC);
}

} // namespace scrivet::test
