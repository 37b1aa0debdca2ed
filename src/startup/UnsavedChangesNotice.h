#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace scrivet {

class Project;

// What a launch did with the changes a quit kept beside the store, and what
// it found of the messages the writer was writing and had not sent, noted
// as it does it, and the sentences that tell the writer.
class UnsavedChangesNotice {
public:
    // The file was kept before a save that succeeded: the process ended
    // after that save, before the file went.
    void keptBeforeALaterSave() { m_keptBeforeALaterSave = true; }
    // Those of a later quit could not be kept either.
    void laterQuitLost() { m_laterQuitLost = true; }
    // The file could not be read, or not whole: it is kept at `path`.
    void keptAside(const QString &path) { m_keptAside = path; }
    // Changes came back into the piece.
    void backIn(const Project &piece);
    // Changes of no piece came back, or records were deleted.
    void otherChangesBack() { m_otherChanges = true; }
    // A piece deleted for good.
    void removedForGood(const Project &piece);
    // Other records deleted.
    void otherRecordsRemoved() { m_otherRecordsRemoved = true; }
    // Changes that could not come back, as what they belonged to is gone.
    void lost(qsizetype changes) { m_lost += changes; }
    // Changes that could not come back, as the file holds them damaged.
    void unreadable(qsizetype changes) { m_unreadable += changes; }
    // A text kept as a version of the piece.
    void keptAsVersionOf(const Project &piece);
    // Changes not brought back, as the store saved newer ones since.
    void olderThanSaved(qsizetype changes) { m_olderChanges += changes; }
    // A text older than what the piece saved since, kept as a version.
    void olderTextKeptAsVersionOf(const Project &piece);
    // A piece made for the texts of a piece that is gone.
    void inNewPiece(const Project &piece);
    // The copy written last was cut before it was whole: an earlier one came
    // back.
    void lastMomentUnread() { m_lastMomentUnread = true; }
    // Changes a write on a full disk left out to keep the texts.
    void leftOutForRoom(qint64 changes) { m_leftOutForRoom += changes; }
    // The copy of the unsent messages written last was cut before it was
    // whole: an earlier one came back.
    void unsentTextCut() { m_unsentTextCut = true; }
    // The unsent messages' file could not be read, or not whole: it is kept
    // at `path`.
    void unsentTextKeptAside(const QString &path) { m_unsentTextAside = path; }

    // The sentences, none when nothing was kept or nothing changed; a file
    // kept aside from which nothing came back is said to be unreadable.
    std::optional<QString> wording() const;

private:
    bool m_keptBeforeALaterSave = false;
    bool m_laterQuitLost = false;
    std::optional<QString> m_keptAside;
    QStringList m_backIn;
    bool m_otherChanges = false;
    QStringList m_removed;
    bool m_otherRecordsRemoved = false;
    qsizetype m_lost = 0;
    qsizetype m_unreadable = 0;
    QStringList m_keptAsVersionIn;
    qsizetype m_olderChanges = 0;
    QStringList m_olderTextIn;
    QList<QUuid> m_newPieceIDs;
    QStringList m_newPieces;
    bool m_lastMomentUnread = false;
    qint64 m_leftOutForRoom = 0;
    bool m_unsentTextCut = false;
    std::optional<QString> m_unsentTextAside;

    // What is told of the changes the quit kept, and of the messages.
    std::optional<QString> changesWording() const;
    QStringList unsentTextSentences() const;
};

} // namespace scrivet
