/*
 * Maps a project's UUID to one JSON file in the store's folder, and writes or removes that file
 * through the file manager.
 */
#include "app/TranscriptStore.h"

#include "app/AppFolders.h"
#include "core/Uuid.h"

namespace scrivet {

// The folder is initialised before m_files, following the member order, so files is still intact
// when transcriptsDirectory uses it; swapping the members would pass it on after the move.
TranscriptStore::TranscriptStore(const std::optional<QString> &directory, FileManager files)
    : m_directory(directory ? *directory : transcriptsDirectory(files))
    , m_files(std::move(files))
{
}

QString TranscriptStore::fileName(const QUuid &projectID)
{
    return uuidText(projectID) + QStringLiteral(".json");
}

void TranscriptStore::save(const TranscriptRecord &record) const
{
    m_files.writeAtomically(record.encoded(), m_directory + u'/' + fileName(record.projectID));
}

void TranscriptStore::remove(const QUuid &projectID) const
{
    const QString path = m_directory + u'/' + fileName(projectID);
    m_files.removeItem(path);
    // An interrupted save may have left its temporary file, which also holds the transcript's
    // text.
    m_files.removeItem(FileManager::temporaryPathFor(path));
}

} // namespace scrivet
