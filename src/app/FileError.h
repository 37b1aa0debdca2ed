#pragma once

#include <QString>

namespace scrivet {

// A failed file-system call: what was being done, to which path, and the
// system's reason ("Permission denied").
class FileError {
public:
    enum class Kind {
        createFolder,
        read,
        write,
        copy, // copying to `path`
        move, // moving `source` (or a temporary file) to `path`
        link, // giving `source` the further name `path`
        remove,
        safetyCopy, // copying a store aside before it may be changed
    };

    FileError(Kind kind, QString path, QString reason, QString source = QString());
    // The error of the last failed system call (errno).
    static FileError fromErrno(Kind kind, const QString &path, int error, const QString &source = QString());

    Kind kind() const { return m_kind; }
    const QString &path() const { return m_path; }
    // The system's reason ("Permission denied").
    const QString &reason() const { return m_reason; }

    // "Could not create the folder /a/b: Permission denied"
    QString description() const;
    // For the log: the description, which already names the path and the reason.
    QString detail() const { return description(); }

private:
    Kind m_kind;
    QString m_path;
    QString m_reason;
    QString m_source;
};

} // namespace scrivet
