#pragma once

#include "app/KeptChangesFile.h"

namespace scrivet {

// The writer's text that the last save before a quit could not keep, in the
// file "unsaved-text.json" beside the store, until a later launch has saved
// it into its piece: per piece and prompt, the draft's text (an earlier
// build's file also a new version's text, and a text older than what was
// saved since is kept so), under "changes", every other change the store
// could not take (`store::PendingRecords`, an earlier build's file may have
// none), under "keptAt" the time they were copied (an earlier build's file
// has none either; an entry copied earlier has its own), and under
// "leftOut" how many changes a write on a full disk left out to keep the
// draft's texts. Room for it is kept beside it, for a quit
// on a full disk, as large as the store's texts may need; when even that
// fails, a mark left beside the store tells the next launch that text was
// lost.
class UnsavedChangesFile : public KeptChangesFile {
public:
    // The names of the entries: none for the draft's text of the piece and
    // prompt, `versionText` for a text to keep as a version, `newPieceText`
    // for the draft's text of a new piece made for texts whose piece is gone.
    static inline const QString versionText = QStringLiteral("version");
    static inline const QString newPieceText = QStringLiteral("newPiece");
    // The member that holds the other changes.
    static inline const QString changesMember = QStringLiteral("changes");
    // The member that holds when they were copied.
    static inline const QString timeMember = QStringLiteral("keptAt");
    // The member that counts the changes left out, as no room held them.
    static inline const QString leftOutMember = QStringLiteral("leftOut");
    // The least and the most room kept beside the file.
    static constexpr qint64 reservedRoom = 2 * 1024 * 1024;
    static constexpr qint64 largestRoom = 64 * 1024 * 1024;

    // The room to keep for a store whose files hold `storedBytes`: four
    // times that (the room holds two copies, and a quit may keep a piece's
    // whole text in a copy both as its draft and as a version), between the
    // least and the most, and no less than two copies of `copyBytes` (the
    // last copy made of what is unsaved), in whole MiB.
    static qint64 roomFor(qint64 storedBytes, qint64 copyBytes = 0);
    // The bytes the store file and its log hold now.
    static qint64 storedBytes(const QString &storeFile);

    explicit UnsavedChangesFile(const QString &storeFile, FileManager files = FileManager(),
                                std::shared_ptr<const SideFileWrites> writes = nullptr);

    // Marks that a quit could not keep its text, with the room kept for it
    // when there is that (a rename asks the disk for no room), else with an
    // empty file. Throws FileError.
    void markLost() const;
    // Whether the mark is there, removing it.
    bool takeLostMark() const;
    QString lostMarkPath() const;
};

} // namespace scrivet
