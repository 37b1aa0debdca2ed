#pragma once

#include "app/FileError.h"
#include "app/WritingBackupPiece.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace scrivet {

// Writes the writing backup into a ready folder from value copies of the
// pieces, so it may run on any thread. Each file is written atomically and
// only when its bytes differ from what is on disk; what was written is
// remembered, so a later run skips a file whose bytes and disk entry are
// unchanged without reading it. A piece that fails is reported and the
// others are still written. Symbolic links are never followed when moving a
// renamed piece's file or folder or removing stale version files.
namespace WritingBackupWriter {

// What the backup last wrote at one path, and the disk entry it left.
struct WrittenFile {
    quint64 hash = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    friend bool operator==(const WrittenFile &, const WrittenFile &) = default;
};
using WrittenFiles = QHash<QString, WrittenFile>;

struct Outcome {
    // Carried over from the job, with this run's writes added.
    WrittenFiles written;
    // The first failure of the run; the rest of the run went on.
    std::optional<FileError> firstError;
    qsizetype filesWritten = 0;
};

// Never throws.
Outcome write(const QString &folder, const QList<WritingBackupPiece> &pieces, WrittenFiles written);

} // namespace WritingBackupWriter
} // namespace scrivet
