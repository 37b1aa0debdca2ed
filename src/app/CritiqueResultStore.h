#pragma once

#include "app/CritiqueRecord.h"
#include "app/FileManager.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace scrivet {

// Writes critique record files, one per kept reading, named by the reading's
// id ("<UUID>.json"), into the application's "critiques" folder or a given
// one. A file is replaced whole on every save, through a hidden temporary
// file, so a reader never sees half a file.
class CritiqueResultStore {
public:
    // Without a folder, the application's "critiques" folder, created when
    // missing (throws its FileError). A given folder is used as it is.
    explicit CritiqueResultStore(const std::optional<QString> &directory = std::nullopt,
                                 FileManager files = FileManager());

    const QString &directory() const { return m_directory; }

    // The file name of a reading's record, relative to the folder.
    static QString fileName(const QUuid &id);

    // Writes the record's file and gives its name relative to the folder.
    // Throws JsonError before touching the disk when the record cannot be
    // encoded, and FileError when the file cannot be written; an existing
    // file then stays as it was.
    QString save(const CritiqueRecord &record) const;

    // Removes the record file of a reading (its piece was deleted for good).
    // A missing file is fine; throws FileError.
    void remove(const QUuid &id) const;

private:
    QString m_directory;
    FileManager m_files;
};

} // namespace scrivet
