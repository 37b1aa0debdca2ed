/*
 * Keeps a list of unsaved texts in one JSON file in the store's folder. A write replaces the whole
 * list and a read returns the whole list, so a caller that wants to add an entry must read, extend
 * and write back. Nothing is cached between calls.
 */
#include "app/UnsavedTextFile.h"

#include "app/FileError.h"
#include "core/Json.h"
#include "core/JsonRead.h"
#include "core/Uuid.h"

#include <QFile>
#include <QFileInfo>

namespace scrivet {

UnsavedTextFile::UnsavedTextFile(const QString &storeFile, FileManager files)
    : m_path(QFileInfo(storeFile).absolutePath() + QStringLiteral("/unsaved-text.json"))
    , m_files(std::move(files))
{
}

bool UnsavedTextFile::exists() const
{
    return QFileInfo::exists(m_path);
}

QList<UnsavedTextFile::Entry> UnsavedTextFile::read() const
{
    // A missing file is the normal case, meaning nothing is waiting, and so not an error.
    if (!exists())
        return {};
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(FileError::Kind::read, m_path, file.errorString());
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before a failure, so the error state is checked before the
    // bytes are parsed; a disk error would otherwise show up as bad JSON.
    if (file.error() != QFileDevice::NoError)
        throw FileError(FileError::Kind::read, m_path, file.errorString());
    QList<Entry> entries;
    const QJsonArray items =
        json::asArray(json::required(json::asObject(json::parse(bytes)), QStringLiteral("entries")));
    // One malformed entry throws and no partial list is returned.
    for (const QJsonValue &item : items) {
        const QJsonObject object = json::asObject(item);
        entries.append(Entry{json::requireUuid(object, QStringLiteral("projectID")),
                             json::optionalUuid(object, QStringLiteral("promptID")),
                             json::requireString(object, QStringLiteral("text"))});
    }
    return entries;
}

void UnsavedTextFile::write(const QList<Entry> &entries) const
{
    // Removing the file, rather than writing an empty list, keeps exists() meaning that text is
    // waiting.
    if (entries.isEmpty()) {
        m_files.removeItem(m_path);
        return;
    }
    Json items = Json::array();
    for (const Entry &entry : entries) {
        Json item = Json::object();
        item.insert(QStringLiteral("projectID"), uuidText(entry.projectID));
        // The key is left out when there is no prompt, and read takes it as optional, so the entry
        // comes back equal.
        if (entry.promptID)
            item.insert(QStringLiteral("promptID"), uuidText(*entry.promptID));
        item.insert(QStringLiteral("text"), entry.text);
        items.append(std::move(item));
    }
    Json document = Json::object();
    document.insert(QStringLiteral("entries"), std::move(items));
    m_files.writeAtomically(writeJson(document, {.sortedKeys = true, .prettyPrinted = true, .escapeSlashes = false}),
                            m_path);
}

} // namespace scrivet
