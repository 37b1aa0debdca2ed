/*
 * Sets the names and members that KeptChangesFile uses for unsaved text, works out how much disk
 * room to reserve for it, and handles the mark that tells a later launch that text was lost.
 */
#include "app/UnsavedChangesFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace scrivet {

UnsavedChangesFile::UnsavedChangesFile(const QString &storeFile, FileManager files,
                                       std::shared_ptr<const SideFileWrites> writes)
    : KeptChangesFile(storeFile,
                      Layout{.fileName = QStringLiteral("unsaved-text.json"),
                             .listMember = QStringLiteral("entries"),
                             .nameMember = QStringLiteral("kind"),
                             .extraMember = changesMember,
                             .timeMember = timeMember,
                             .leftOutMember = leftOutMember},
                      std::move(files), std::move(writes))
{
}

qint64 UnsavedChangesFile::roomFor(qint64 storedBytes, qint64 copyBytes)
{
    constexpr qint64 mebibyte = 1024 * 1024;
    const auto wholeMebibytes = [](qint64 bytes) { return (bytes + mebibyte - 1) / mebibyte * mebibyte; };
    // Limiting storedBytes before multiplying keeps the product from overflowing. For 3,000,000
    // bytes, four times is 12,000,000, which rounds up to 12 MiB and lies within the limits.
    const qint64 forTheStore =
        std::clamp(wholeMebibytes(std::min(storedBytes, largestRoom) * 4), reservedRoom, largestRoom);
    // Taken after the clamp, so a large copy may exceed the upper limit: a 40 MiB copy asks for 80
    // MiB.
    return std::max(forTheStore, wholeMebibytes(2 * copyBytes));
}

qint64 UnsavedChangesFile::storedBytes(const QString &storeFile)
{
    return QFileInfo(storeFile).size() + QFileInfo(storeFile + QStringLiteral("-wal")).size();
}

QString UnsavedChangesFile::lostMarkPath() const
{
    return QFileInfo(path()).absolutePath() + QStringLiteral("/.unsaved-text.lost");
}

void UnsavedChangesFile::markLost() const
{
    // Renaming uses up the reserve, so it is no longer there for a later write.
    if (QFileInfo::exists(reservePath())) {
        files().move(reservePath(), lostMarkPath());
        return;
    }
    // Opening for writing is enough to create the empty file; only its existence is checked.
    QFile mark(lostMarkPath());
    if (!mark.open(QIODevice::WriteOnly))
        throw FileError(FileError::Kind::write, lostMarkPath(), mark.errorString());
}

bool UnsavedChangesFile::takeLostMark() const
{
    if (!QFileInfo::exists(lostMarkPath()))
        return false;
    files().removeItem(lostMarkPath());
    return true;
}

} // namespace scrivet
