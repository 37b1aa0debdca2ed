/*
 * Brings the backup folder in line with the pieces handed in. A Run serves one call of write: it
 * lists the folder and its versions folder once, then for each piece moves entries left under an
 * old title, writes the document and version files that differ, and removes version files no
 * longer wanted. Failures are thrown as FileError up to attempt, which notes the first and lets
 * the next piece go on. The record of written files comes in from the caller, is updated along the
 * way and goes back in the Outcome for the next run.
 */
#include "app/WritingBackupWriter.h"

#include "app/FileManager.h"
#include "app/WritingBackupFormat.h"
#include "core/Text.h"

#include <QFile>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scrivet::WritingBackupWriter {

namespace {

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// The entry itself, never what a link points at; none when nothing is there.
std::optional<struct stat> entryAt(const QString &path)
{
    struct stat info { };
    if (::lstat(nativePath(path).constData(), &info) != 0)
        return std::nullopt;
    return info;
}

// Nanoseconds let two writes within the same second differ, as far as the file system records
// them: 2 seconds and 5 nanoseconds give 2000000005.
qint64 modifiedNs(const struct stat &info)
{
    return qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

// The names in a folder; none when it cannot be read.
std::optional<QStringList> namesIn(const QString &folder)
{
    DIR *dir = ::opendir(nativePath(folder).constData());
    if (!dir)
        return std::nullopt;
    QStringList names;
    while (const dirent *entry = ::readdir(dir)) {
        // Copied at once, because the next readdir may overwrite the entry.
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(QFile::decodeName(name));
    }
    ::closedir(dir);
    return names;
}

// The file's bytes, read without following a link; none when unreadable.
std::optional<QByteArray> contentsOf(const QString &path, qint64 size)
{
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes(size, Qt::Uninitialized);
    qint64 got = 0;
    // A read may bring fewer bytes than asked for, so the loop goes on from `got`, and an
    // interrupted call is repeated. A read of zero bytes before `size` is reached means the file
    // is shorter than expected, and the result is then nothing.
    while (got < size) {
        const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    if (got != size)
        return std::nullopt;
    return bytes;
}

class Run {
public:
    Run(QString folder, WrittenFiles written) : m_folder(std::move(folder)) { m_outcome.written = std::move(written); }

    // Moves the outcome out, so it has to be the last call on a Run.
    Outcome finish() { return std::move(m_outcome); }

    void writeAll(const QList<WritingBackupPiece> &pieces)
    {
        attempt([&] { writeReadmeIfMissing(); });
        const std::optional<QStringList> folderNames = namesIn(m_folder);
        // Without the listing a renamed piece could not be found and would get a second file, so
        // no piece is written.
        if (!folderNames) {
            note(FileError::fromErrno(FileError::Kind::read, m_folder, errno));
            return;
        }
        m_folderNames = *folderNames;
        m_versionsRoot = m_folder + QStringLiteral("/versions");
        // A versions folder that cannot be listed, for instance because it does not exist yet,
        // counts as empty; writePiece makes it when it is needed.
        m_versionNames = namesIn(m_versionsRoot).value_or(QStringList());
        for (const WritingBackupPiece &piece : pieces)
            attempt([&] { writePiece(piece); });
    }

private:
    template <typename Work>
    void attempt(Work work)
    {
        // A throw skips what is left of this step only: a piece whose document fails gets no
        // version files in this run, but the next piece is still tried.
        try {
            work();
        } catch (const FileError &error) {
            note(error);
        }
    }

    void note(const FileError &error)
    {
        if (!m_outcome.firstError)
            m_outcome.firstError = error;
    }

    void writeReadmeIfMissing()
    {
        const QString readme = m_folder + QStringLiteral("/README.txt");
        // Whatever stands at that name is left alone, so the writer's own changes to the README
        // stay.
        if (!entryAt(readme))
            writeIfChanged(readme, WritingBackupFormat::readmeText().toUtf8());
    }

    void writePiece(const WritingBackupPiece &piece)
    {
        const QString base = WritingBackupFormat::baseName(piece);
        const QString fileName = base + QStringLiteral(".md");
        const QString file = m_folder + u'/' + fileName;
        // Must come before the write. Once a file stands under the new name, followRename leaves
        // the old one where it is and the piece would have two.
        followRename(m_folderNames, m_folder, fileName, WritingBackupFormat::pieceFileSuffix(piece.id), S_IFREG);
        if (const std::optional<QString> document = WritingBackupFormat::pieceDocument(piece))
            writeIfChanged(file, document->toUtf8());

        const QMap<QString, QString> versions = WritingBackupFormat::versionFiles(piece);
        const QString versionsFolder = m_versionsRoot + u'/' + base;
        // Must likewise come before makeRealFolder, since a new folder would block the move of the
        // old one.
        followRename(m_versionNames, m_versionsRoot, base, WritingBackupFormat::versionsFolderSuffix(piece.id),
                     S_IFDIR);
        // A piece without versions gets no folder, but one that already has a folder goes on, so
        // that its stale version files are removed.
        if (versions.isEmpty() && !entryAt(versionsFolder))
            return;
        makeRealFolder(m_versionsRoot);
        makeRealFolder(versionsFolder);
        for (auto it = versions.cbegin(); it != versions.cend(); ++it)
            writeIfChanged(versionsFolder + u'/' + it.key(), it.value().toUtf8());
        // Comes after the writes: if one of them throws, the older versions are still there.
        removeStaleVersions(versionsFolder, versions);
    }

    // Moves the entry of the piece's old name (found by its id's ending) to
    // the new name when nothing stands there yet. Only an entry of `type`
    // itself is moved: a link is never taken for its target.
    void followRename(QStringList &names, const QString &folder, const QString &name, const QString &suffix,
                      mode_t type)
    {
        const QString destination = folder + u'/' + name;
        // When "Tea" becomes "Coffee", the listing still holds "Tea — 1a2b3c4d.md", which has the
        // suffix but not the new name, so it is moved. An entry of another type is passed over;
        // the first of the right type ends the search, moved or not.
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString &candidate = names.at(i);
            if (candidate == name || !candidate.endsWith(suffix))
                continue;
            const QString source = folder + u'/' + candidate;
            const auto entry = entryAt(source);
            if (!entry || (entry->st_mode & S_IFMT) != type)
                continue;
            if (!entryAt(destination)) {
                m_files.move(source, destination);
                // Keeps the listing true to the disk, as it is read only once per run.
                names[i] = name;
                forgetUnder(source);
            }
            return;
        }
    }

    // Paths written under a moved name are no longer there.
    void forgetUnder(const QString &path)
    {
        // The slash keeps apart paths that merely begin alike: forgetting "a/b" drops "a/b/v1.md"
        // but not "a/bc".
        const QString inside = path + u'/';
        for (auto it = m_outcome.written.begin(); it != m_outcome.written.end();) {
            if (it.key() == path || it.key().startsWith(inside))
                it = m_outcome.written.erase(it);
            else
                ++it;
        }
    }

    // A folder of our own: made when missing; a link or a file in its place
    // is refused rather than written through.
    void makeRealFolder(const QString &path)
    {
        if (const auto entry = entryAt(path)) {
            if (!S_ISDIR(entry->st_mode))
                throw FileError::fromErrno(FileError::Kind::createFolder, path, ENOTDIR);
            return;
        }
        m_files.createFolder(path);
    }

    void removeStaleVersions(const QString &folder, const QMap<QString, QString> &kept)
    {
        for (const QString &name : namesIn(folder).value_or(QStringList())) {
            if (kept.contains(name) || !WritingBackupFormat::versionFileName().match(name).hasMatch())
                continue;
            const QString path = folder + u'/' + name;
            const auto entry = entryAt(path);
            // A folder under a version file's name is the writer's; unlink
            // removes a link itself, never its target.
            if (!entry || S_ISDIR(entry->st_mode))
                continue;
            // A file that has vanished since the check needs no removal, so ENOENT is no error.
            if (::unlink(nativePath(path).constData()) != 0 && errno != ENOENT)
                throw FileError::fromErrno(FileError::Kind::remove, path, errno);
            m_outcome.written.remove(path);
        }
    }

    void writeIfChanged(const QString &path, const QByteArray &bytes)
    {
        const quint64 hash = text::fnv1a64(bytes);
        const auto entry = entryAt(path);
        // Goes from the cheapest test to the dearest: another size means a write at once, a
        // matching record ends the work without reading, and only then are the bytes on disk
        // compared.
        if (entry && S_ISREG(entry->st_mode) && entry->st_size == bytes.size()) {
            const auto known = m_outcome.written.constFind(path);
            // Pairs the hash of the new bytes with the size and time now on disk, so a match means
            // that neither the text nor the file has changed since it was recorded.
            const WrittenFile onDisk{hash, qint64(entry->st_size), modifiedNs(*entry)};
            if (known != m_outcome.written.cend() && *known == onDisk)
                return;
            // An unreadable file gives an empty optional, which equals no byte array, so the file
            // is written anew.
            if (contentsOf(path, bytes.size()) == bytes) {
                m_outcome.written.insert(path, onDisk);
                return;
            }
        }
        m_files.writeAtomically(bytes, path);
        ++m_outcome.filesWritten;
        // The entry is read again because the write gave it a new modification time; the old one
        // would make the next run read the file.
        if (const auto written = entryAt(path))
            m_outcome.written.insert(path, {hash, qint64(written->st_size), modifiedNs(*written)});
        else
            m_outcome.written.remove(path);
    }

    // Only its file operations are used, never its data location.
    FileManager m_files{QString()};
    QString m_folder;
    QString m_versionsRoot;
    QStringList m_folderNames;
    QStringList m_versionNames;
    Outcome m_outcome;
};

} // namespace

Outcome write(const QString &folder, const QList<WritingBackupPiece> &pieces, WrittenFiles written)
{
    Run run(folder, std::move(written));
    run.writeAll(pieces);
    return run.finish();
}

} // namespace scrivet::WritingBackupWriter
