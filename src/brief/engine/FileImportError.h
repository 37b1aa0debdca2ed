#pragma once

#include "brief/engine/BoundedRead.h"

#include <QString>

namespace scrivet {

// Why one chosen file could not be imported: a kind of the importer's own
// and the file's name. Each importer gives its kinds their sentences by
// specialising `description()`.
template <typename KindType>
class FileImportError {
public:
    using Kind = KindType;

    FileImportError(Kind kind, QString filename) : m_kind(kind), m_filename(std::move(filename)) { }
    Kind kind() const { return m_kind; }
    const QString &filename() const { return m_filename; }
    // The sentence a screen shows.
    QString description() const;
    friend bool operator==(const FileImportError &, const FileImportError &) = default;

private:
    Kind m_kind;
    QString m_filename;
};

// The file's bytes, read up to `limit`. Throws Error with `Kind::tooLarge`
// for a larger file and `Kind::unreadable` for one that cannot be read.
template <typename Error>
QByteArray readImportedFile(const QString &path, qint64 limit, const QString &filename)
{
    BoundedRead read = readBounded(path, limit);
    if (read.outcome == BoundedRead::Outcome::tooLarge)
        throw Error(Error::Kind::tooLarge, filename);
    if (read.outcome == BoundedRead::Outcome::failed)
        throw Error(Error::Kind::unreadable, filename);
    return std::move(read.bytes);
}

} // namespace scrivet
