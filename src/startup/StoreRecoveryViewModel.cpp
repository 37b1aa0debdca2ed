/*
 * Words a store's failure to open for the writer and for support. The explanation chooses its
 * advice by the kind of failure, while the details are joined from the same path and error getters
 * that callers can read singly, so the two cannot disagree.
 */
#include "startup/StoreRecoveryViewModel.h"

namespace scrivet {

StoreRecoveryViewModel::StoreRecoveryViewModel(ScrivetStore::OpenFailure failure, QObject *parent)
    : QObject(parent)
    , m_failure(std::move(failure))
{
}

QString StoreRecoveryViewModel::explanation() const
{
    // Nothing is wrong with the store: the writer can mend this alone.
    if (m_failure.isDiskFull())
        return QStringLiteral("Your projects are still on disk and have not been changed. The disk is full, so "
                              "Scrivet couldn't open them. Quit, free some space on the disk, and open Scrivet "
                              "again. If it still doesn't open, send the details below to support.");
    // Asked only once a full disk is ruled out; like that case, it returns before backups are
    // mentioned.
    if (m_failure.isLocked())
        return QStringLiteral("Your projects are still on disk and have not been changed. Another program is using "
                              "them, so Scrivet couldn't open them. Quit, close the other program or wait for it to "
                              "finish, and open Scrivet again. If it still doesn't open, send the details below to "
                              "support.");
    // An empty list doesn't tell a backup that wasn't needed from one that couldn't be made, so
    // the sentence allows for both.
    const QString backups = m_failure.backupsMade.isEmpty()
        ? QStringLiteral("No new backup was needed or possible this launch; earlier backups, "
                         "if any, are in the backups folder.")
        : QStringLiteral("A copy was saved to the backups folder before Scrivet tried to open "
                         "them.");
    return QStringLiteral("Your projects are still on disk and have not been changed. ") + backups +
        QStringLiteral(" Quit, and send the details below to support.");
}

QString StoreRecoveryViewModel::storePath() const
{
    // When the store's folder could not even be named, the store stands at
    // the root; the folder that could not be made says more.
    const QString path = m_failure.storeURL.toLocalFile();
    // Null when the underlying error is of another type, so the test below must check it before
    // asking for a path.
    const auto *fileError = std::get_if<FileError>(&m_failure.underlying);
    if (path == QStringLiteral("/") && fileError && !fileError->path().isEmpty())
        return fileError->path();
    return path;
}

std::optional<QString> StoreRecoveryViewModel::backupsPath() const
{
    // No folder stays distinct from an empty path, which toLocalFile() gives for a URL that isn't
    // a local file.
    if (!m_failure.backupsURL)
        return std::nullopt;
    return m_failure.backupsURL->toLocalFile();
}

QString StoreRecoveryViewModel::errorText() const
{
    return m_failure.errorDescription();
}

QString StoreRecoveryViewModel::details() const
{
    // Without a backups folder the third line reads "Backups: unavailable", so the error still
    // comes fourth.
    return QStringList{QStringLiteral("Scrivet could not open its store."), QStringLiteral("Store: ") + storePath(),
                       QStringLiteral("Backups: ") + backupsPath().value_or(QStringLiteral("unavailable")),
                       QStringLiteral("Error: ") + errorText()}
        .join(u'\n');
}

} // namespace scrivet
