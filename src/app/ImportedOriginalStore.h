#pragma once

#include "app/FileManager.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

namespace scrivet {

// The original bytes of imported Word files, kept so that a later export can
// write into a copy of the very same package. One folder per import, named by
// the import's id, holds the original under a safe form of its name and
// "origin.json" ({"filename": ..., "sourcePath": ...}).
class ImportedOriginalStore {
public:
    struct Original {
        QByteArray data;
        std::optional<QUrl> sourceURL;
    };

    // Without a folder, "imports" in the application folder (the application
    // folder is created; "imports" itself only by the first save). Throws the
    // FileError of the application folder.
    explicit ImportedOriginalStore(const std::optional<QString> &directory = std::nullopt,
                                   FileManager files = FileManager());

    const QString &directory() const { return m_directory; }

    // Stores the original, replacing one of the same name, then its origin
    // record. Throws the first FileError; what was written before stays.
    void save(const QByteArray &data, const QString &fileName, const std::optional<QUrl> &sourceURL,
              const QUuid &importID) const;

    // The original, or nothing when its file cannot be read. The source is
    // given only when the origin record reads and names this very file name.
    std::optional<Original> load(const QUuid &importID, const QString &fileName) const;

    // Removes everything kept for an import (its piece was deleted for
    // good). A missing folder is fine; throws FileError.
    void remove(const QUuid &importID) const;

    // The last path component with "/" and ":" made "-"; "original.docx" for
    // an empty name, ".", ".." or "origin.json".
    static QString safeFileName(const QString &fileName);

private:
    QString importFolder(const QUuid &importID) const;

    QString m_directory;
    FileManager m_files;
};

} // namespace scrivet
