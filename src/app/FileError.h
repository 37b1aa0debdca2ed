#pragma once

#include <QString>

namespace scrivet {

// A failed file-system call: what was being done, to which path, and the
// system's reason ("Permission denied").
struct FileError {
    QString action; // "create the folder", "write", "move", ...
    QString path;
    QString reason;

    // "Could not create the folder /a/b: Permission denied"
    QString description() const;

    // The error of the last failed system call (errno).
    static FileError fromErrno(const QString &action, const QString &path, int error);
};

} // namespace scrivet
