#pragma once

#include "critique/engine/CritiquePersistence.h"

#include <QHash>
#include <QObject>
#include <QUuid>
#include <optional>

namespace scrivet {

class WorkspaceStore;

// A finished reading the store did not take: its values, its piece, the id
// it waits under in the context when the save was refused after its records
// went in, and the sentence the refusal was told with.
struct UnstoredCritique {
    CritiquePersistence::Reading reading;
    QUuid projectID;
    std::optional<QUuid> pendingID;
    QString sentence;
};

// Keeps what a reading left while no critique screen showed its piece, one
// per piece: the finished reading the store did not take, so the next visit
// stores it on "Try again" without a second model call, or the id of the
// reading that landed, so the next visit shows it as the one just read. The
// reading itself runs on the workspace's piece work; only this waits here.
// Lives with the workspace. Main thread only.
class CritiqueKeeper final : public QObject {
    Q_OBJECT

public:
    // The workspace's keeper, made on first use.
    static CritiqueKeeper &of(WorkspaceStore &workspace);

    // Keeps the reading for its piece, replacing one kept earlier.
    void keep(const UnstoredCritique &reading);
    // The reading kept for the piece, handed over.
    std::optional<UnstoredCritique> take(const QUuid &projectID);
    bool holds(const QUuid &projectID) const { return m_kept.contains(projectID); }
    // Keeps the id of a reading stored for the piece, replacing one kept
    // earlier.
    void keepLanded(const QUuid &projectID, const QUuid &readingID);
    std::optional<QUuid> takeLanded(const QUuid &projectID);

private:
    explicit CritiqueKeeper(QObject *parent);

    QHash<QUuid, UnstoredCritique> m_kept;
    QHash<QUuid, QUuid> m_landed;
};

} // namespace scrivet
