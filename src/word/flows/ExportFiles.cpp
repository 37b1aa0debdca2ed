/*
 * Helps an export choose a file name that fits, recognise a destination that would overwrite the
 * original or lie inside a given folder, and write the bytes. The path checks share
 * resolvedPath(), which also gives an answer for files that do not exist yet.
 */
#include "word/flows/ExportFiles.h"

#include "app/FileManager.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBoundaryFinder>
#include <sys/stat.h>
#include <unistd.h>

namespace scrivet::ExportFiles {

namespace {

// Both parts are needed, because an inode number is unique only within its device.
struct FileIdentity {
    dev_t device;
    ino_t inode;
};

std::optional<FileIdentity> identityOf(const QString &path)
{
    struct stat info { };
    // stat() follows symbolic links, so a link has the identity of the file it points to.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

} // namespace

qsizetype fileNameLimit(const QString &folder)
{
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    // pathconf() gives -1 both on an error and when there is no fixed limit.
    return limit > 0 ? limit : 255;
}

QString fittedFileName(const QString &stem, const QString &suffix, qsizetype maxBytes)
{
    // Counted in UTF-8 bytes, not characters. With maxBytes 10 and ".docx", room is 5, so "ééé" (6
    // bytes) is cut to "éé".
    const qsizetype room = maxBytes - suffix.toUtf8().size();
    if (stem.toUtf8().size() <= room)
        return stem + suffix;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, stem);
    qsizetype cut = 0;
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        if (QStringView(stem).left(next).toUtf8().size() > room)
            break;
        cut = next;
    }
    // Trimming avoids a space before the suffix. If not even the first character fits, only the
    // suffix is left.
    return stem.left(cut).trimmed() + suffix;
}

QString resolvedPath(const QString &path)
{
    const QFileInfo file(path);
    if (const QString canonical = file.canonicalFilePath(); !canonical.isEmpty())
        return canonical;
    // A file about to be created has no canonical path, but links in its folder's path can still
    // be resolved.
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return QDir::cleanPath(file.absoluteFilePath());
    return QDir(folder).filePath(file.fileName());
}

bool isSameFile(const QString &location, const QString &original)
{
    const std::optional<FileIdentity> a = identityOf(location);
    const std::optional<FileIdentity> b = identityOf(original);
    if (a && b)
        return a->device == b->device && a->inode == b->inode;
    return resolvedPath(location) == resolvedPath(original);
}

bool isInsideFolder(const QString &location, const QString &folder)
{
    const QString place = resolvedPath(location);
    const QString root = resolvedPath(folder);
    // The added slash keeps "/a/bc" from counting as inside "/a/b". The folder itself is not
    // inside either.
    return place.startsWith(root + QLatin1Char('/'));
}

std::optional<QString> writeAtomically(const QString &path, const QByteArray &bytes)
{
    const QFileInfo file(path);
    if (file.fileName().toUtf8().size() > fileNameLimit(file.absolutePath()))
        return QStringLiteral("The file name is too long. Choose a shorter name.");
    // Through the hidden temporary beside the file, which a failure removes
    // and the next export to the same file takes over after a kill.
    try {
        FileManager(QString()).writeAtomically(bytes, path, FileManager::Access::asUmaskAllows);
    } catch (const FileError &error) {
        // The exception ends here; callers get its reason as text.
        return error.reason();
    }
    return std::nullopt;
}

} // namespace scrivet::ExportFiles
