/*
 * Keeps the bytes of each import in a folder found from its id alone, next to a small JSON record
 * of where they came from. Saving and loading both pass the file name through the same clean-up,
 * so a load must be given the name used for the save. The record holds the name as given, before
 * that clean-up, and is checked against it on load.
 */
#include "app/ImportedOriginalStore.h"

#include "app/AppFolders.h"
#include "core/Json.h"
#include "core/JsonRead.h"
#include "core/Uuid.h"

#include <QFile>

namespace scrivet {

namespace {

const QString originName = QStringLiteral("origin.json");

std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // A read that fails midway still returns the bytes it got, so only the error tells a cut read
    // from a short or empty file.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

std::optional<QUrl> recordedSource(const QString &originPath, const QString &fileName)
{
    const std::optional<QByteArray> bytes = readFile(originPath);
    if (!bytes)
        return std::nullopt;
    try {
        const QJsonObject origin = json::asObject(json::parse(*bytes));
        const QString recordedName = json::requireString(origin, QStringLiteral("filename"));
        const std::optional<QString> sourcePath = json::optionalString(origin, QStringLiteral("sourcePath"));
        // Two names can share one stored file: "a:b.docx" and "a-b.docx" both become "a-b.docx".
        // Comparing the names as given keeps one from getting the other's source.
        if (recordedName != fileName || !sourcePath)
            return std::nullopt;
        return QUrl::fromLocalFile(*sourcePath);
    } catch (const JsonError &) {
        return std::nullopt;
    }
}

} // namespace

ImportedOriginalStore::ImportedOriginalStore(const std::optional<QString> &directory, FileManager files)
    : m_directory(directory ? *directory : appSupportRoot(files) + QStringLiteral("/imports"))
    , m_files(std::move(files))
{
}

QString ImportedOriginalStore::safeFileName(const QString &fileName)
{
    QString name = fileName;
    // "a/b/" gives "b"; a lone "/" is kept here and becomes "-" below.
    while (name.size() > 1 && name.endsWith(u'/'))
        name.chop(1);
    if (name != u"/")
        name = name.mid(name.lastIndexOf(u'/') + 1);
    name.replace(u'/', u'-').replace(u':', u'-');
    // An original stored as "origin.json" would be overwritten by the record that save writes
    // after it.
    if (name.isEmpty() || name == u"." || name == u".." || name == originName)
        return QStringLiteral("original.docx");
    return name;
}

QString ImportedOriginalStore::importFolder(const QUuid &importID) const
{
    return m_directory + u'/' + uuidText(importID);
}

void ImportedOriginalStore::save(const QByteArray &data, const QString &fileName, const std::optional<QUrl> &sourceURL,
                                 const QUuid &importID) const
{
    const QString folder = importFolder(importID);
    m_files.createFolder(folder);
    m_files.writeAtomically(data, folder + u'/' + safeFileName(fileName));
    Json origin = Json::object({{QStringLiteral("filename"), Json(fileName)}});
    if (sourceURL)
        origin.insert(QStringLiteral("sourcePath"), Json(sourceURL->toLocalFile()));
    m_files.writeAtomically(writeJson(origin), folder + u'/' + originName);
}

std::optional<ImportedOriginalStore::Original> ImportedOriginalStore::load(const QUuid &importID,
                                                                           const QString &fileName) const
{
    const QString folder = importFolder(importID);
    std::optional<QByteArray> data = readFile(folder + u'/' + safeFileName(fileName));
    if (!data)
        return std::nullopt;
    return Original{std::move(*data), recordedSource(folder + u'/' + originName, fileName)};
}

void ImportedOriginalStore::remove(const QUuid &importID) const
{
    m_files.removeItem(importFolder(importID));
}

} // namespace scrivet
