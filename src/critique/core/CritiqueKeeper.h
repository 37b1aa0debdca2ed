#pragma once

#include "critique/engine/CritiquePersistence.h"

#include <QHash>
#include <QObject>
#include <QUuid>
#include <memory>
#include <optional>
#include <utility>

namespace scrivet {

class CritiqueLiveReading;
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
// reading that landed, so the next visit shows it as the one just read. While
// a reading runs it keeps what it streamed so far, so a visit shows it live.
// The reading itself runs on the workspace's piece work; only this waits
// here. Lives with the workspace. Main thread only.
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
    // The reading streaming for the piece under the piece work's `kind`,
    // replacing one kept earlier; kept until it is forgotten.
    void keepLive(const QUuid &projectID, const QString &kind, std::shared_ptr<CritiqueLiveReading> reading);
    std::shared_ptr<CritiqueLiveReading> live(const QUuid &projectID, const QString &kind) const;
    // Forgets the reading if it is still the one kept under `kind`.
    void forgetLive(const QUuid &projectID, const QString &kind, const CritiqueLiveReading *reading);

private:
    explicit CritiqueKeeper(QObject *parent);

    QHash<QUuid, UnstoredCritique> m_kept;
    QHash<QUuid, QUuid> m_landed;
    QHash<std::pair<QUuid, QString>, std::shared_ptr<CritiqueLiveReading>> m_live;
};

} // namespace scrivet
