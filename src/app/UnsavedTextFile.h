#pragma once

#include "app/FileManager.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace scrivet {

// The writer's text that the last save before a quit could not keep, in the
// file "unsaved-text.json" beside the store, until a later launch has saved
// it into its piece. One entry per piece and prompt.
class UnsavedTextFile {
public:
    struct Entry {
        QUuid projectID;
        std::optional<QUuid> promptID;
        QString text;

        friend bool operator==(const Entry &, const Entry &) = default;
    };

    explicit UnsavedTextFile(const QString &storeFile, FileManager files = FileManager());

    const QString &path() const { return m_path; }
    const FileManager &files() const { return m_files; }
    bool exists() const;

    // The entries kept; none without the file. Throws FileError when the
    // file cannot be read and JsonError when it holds no entries.
    QList<Entry> read() const;
    // Replaces the file with the entries, atomically (a temporary file
    // flushed to disk, then renamed); no entries remove it. Throws FileError.
    void write(const QList<Entry> &entries) const;

private:
    QString m_path;
    FileManager m_files;
};

} // namespace scrivet
