/*
 * Keeps a folder path and a decision word in the preferences, and derives from the path a state
 * that says whether the folder can be used. The constructor and choose() both end in refresh(),
 * which reads the path back and tests it on disk, while decline() sets the state itself. The state
 * is a snapshot: a folder removed later shows up only at the next refresh().
 */
#include "app/BackupFolder.h"

#include "app/FileManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace scrivet {

namespace {

const QString chosenText = QStringLiteral("chosen");
const QString declinedText = QStringLiteral("declined");

// Makes two spellings of one path compare equal: "/home/a/./Documents/" becomes
// "/home/a/Documents". Symbolic links are not resolved.
QString standardised(const QString &path)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

bool isFolder(const QString &path)
{
    // stat() follows symbolic links, so a link to a folder counts as a folder.
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isWritable(const QString &path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

} // namespace

BackupFolder::BackupFolder(Preferences &preferences, QString documentsFolder)
    : m_preferences(preferences)
    , m_documentsFolder(std::move(documentsFolder))
{
    refresh();
}

std::optional<BackupFolder::Decision> BackupFolder::decision(const Preferences &preferences)
{
    const QVariant stored = preferences.value(decisionKey);
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = stored.toString();
    if (text == chosenText)
        return Decision::chosen;
    if (text == declinedText)
        return Decision::declined;
    return std::nullopt;
}

void BackupFolder::refresh()
{
    const QVariant stored = m_preferences.value(bookmarkKey);
    if (!stored.isValid()) {
        m_state = State::notSet();
        return;
    }
    // A value that is not a string becomes an empty path and so ends in the same branch as a
    // relative one.
    const QString path = stored.typeId() == QMetaType::QString ? stored.toString() : QString();
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
        m_state =
            State::unavailable(QStringLiteral("Scrivet lost its permission for the backup folder. Choose it again."));
        return;
    }
    if (!isFolder(path))
        m_state = State::unavailable(QStringLiteral("The backup folder was moved or deleted: ") + path);
    else if (!isWritable(path))
        m_state = State::unavailable(QStringLiteral("Scrivet can't write to the backup folder: ") + path);
    else
        m_state = State::ready(path);
}

void BackupFolder::choose(const QString &folder)
{
    QString adopted = standardised(folder);
    if (adopted == standardised(m_documentsFolder)) {
        adopted += u'/' + defaultFolderName;
        FileManager().createFolder(adopted);
    }
    // The error tells apart a path taken by something other than a folder (ENOTDIR) and one where
    // nothing exists (ENOENT). The check stands before both writes, so a throw leaves the earlier
    // choice in place.
    if (!isFolder(adopted))
        throw FileError::fromErrno(FileError::Kind::read, adopted, QFileInfo::exists(adopted) ? ENOTDIR : ENOENT);
    m_preferences.setValue(bookmarkKey, adopted);
    m_preferences.setValue(decisionKey, chosenText);
    refresh();
}

void BackupFolder::decline()
{
    // With the path gone, a later refresh() also arrives at notSet, which agrees with the state
    // set here.
    m_preferences.remove(bookmarkKey);
    m_preferences.setValue(decisionKey, declinedText);
    m_state = State::notSet();
}

QString BackupFolder::documentsFolder()
{
    // The desktop's documents folder (the user's XDG_DOCUMENTS_DIR, which a
    // writer may have named otherwise or in their own language).
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty())
        return documents;
    return QDir::homePath() + QStringLiteral("/Documents");
}

} // namespace scrivet
