/*
 * Maps a reading's id to a path in one folder, leaving the encoding to CritiqueRecord and the disk
 * work to FileManager.
 */
#include "app/CritiqueResultStore.h"

#include "app/AppFolders.h"
#include "core/Uuid.h"

namespace scrivet {

// m_directory is declared before m_files, so critiquesDirectory() uses files before it is moved
// from.
CritiqueResultStore::CritiqueResultStore(const std::optional<QString> &directory, FileManager files)
    : m_directory(directory ? *directory : critiquesDirectory(files))
    , m_files(std::move(files))
{
}

QString CritiqueResultStore::fileName(const QUuid &id)
{
    return uuidText(id) + QStringLiteral(".json");
}

QString CritiqueResultStore::save(const CritiqueRecord &record) const
{
    const QString name = fileName(record.id);
    m_files.writeAtomically(record.encoded(), m_directory + u'/' + name);
    return name;
}

void CritiqueResultStore::remove(const QUuid &id) const
{
    const QString path = m_directory + u'/' + fileName(id);
    m_files.removeItem(path);
    // A save cut short can leave its temporary file behind, so that goes too.
    m_files.removeItem(FileManager::temporaryPathFor(path));
}

} // namespace scrivet
