#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace scrivet::ExportFiles {

// The longest file name, in bytes of its encoded form, the file system of
// `folder` takes; 255 when it cannot say.
qsizetype fileNameLimit(const QString &folder);

// `stem` + `suffix`, with the stem cut (between characters, never inside one)
// so the whole name fits `maxBytes` in UTF-8. The suffix is kept whole.
QString fittedFileName(const QString &stem, const QString &suffix, qsizetype maxBytes = 255);

// The path as the writer's file system resolves it: the file's canonical
// path when it exists, else its folder's canonical path and its name; the
// absolute clean path when the folder does not exist either.
QString resolvedPath(const QString &path);

// Whether saving at `location` would write over `original`: the same device
// and inode when both exist, else the same resolved path.
bool isSameFile(const QString &location, const QString &original);

// Whether `location` resolves to a place inside `folder` (at any depth).
bool isInsideFolder(const QString &location, const QString &folder);

// Writes the bytes to `path` through a temporary file moved into place, so
// a failure leaves any earlier file there as it was. The sentence of what
// went wrong, or nothing on success. A file name longer than its file system
// takes is refused before anything is written.
std::optional<QString> writeAtomically(const QString &path, const QByteArray &bytes);

} // namespace scrivet::ExportFiles
