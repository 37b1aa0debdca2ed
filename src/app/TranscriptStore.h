#pragma once

#include "app/FileManager.h"
#include "app/TranscriptRecord.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace scrivet {

// Writes the transcript file of a project ("<project UUID>.json") into the
// application's "transcripts" folder or a given one, replacing it whole
// through a hidden temporary file. Files are created readable by their owner
// only, wherever the folder is.
class TranscriptStore {
public:
    // Without a folder, the application's "transcripts" folder, created when
    // missing (throws its FileError). A given folder is used as it is.
    explicit TranscriptStore(const std::optional<QString> &directory = std::nullopt, FileManager files = FileManager());

    const QString &directory() const { return m_directory; }

    static QString fileName(const QUuid &projectID);

    // Throws JsonError or FileError; on failure an existing file stays as it was.
    void save(const TranscriptRecord &record) const;

    // Removes a project's transcript (the piece was deleted for good). A
    // missing file is fine; throws FileError.
    void remove(const QUuid &projectID) const;

private:
    QString m_directory;
    FileManager m_files;
};

} // namespace scrivet
