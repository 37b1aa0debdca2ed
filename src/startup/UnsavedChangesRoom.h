#pragma once

#include "app/UnsavedChangesFile.h"

#include <QFuture>
#include <QObject>
#include <optional>

namespace scrivet {

namespace store {
class Context;
}

// Keeps the room beside the store for what a quit could not save as large as
// the store's texts may need (UnsavedChangesFile::roomFor): the least room at
// once when it is made, and more on the write pool, then, after each save
// and when a growth ends, whenever the room kept is smaller than the store
// needs (a write on a full disk uses the room up). The store is measured
// only then: between saves it gains no text (a checkpoint copies its log
// into its file). The room kept stays in use while a larger one is made
// beside it. A growth is asked of the disk only when its free space holds
// the larger room and freeSpaceSpared besides, so that it never takes the
// last free blocks from the disk's other writes for a moment; after a
// refusal, again once a save finds more free space. Main thread only.
class UnsavedChangesRoom final : public QObject {
    Q_OBJECT

public:
    // The free space a growth leaves to the disk's other writes.
    static constexpr qint64 freeSpaceSpared = 16 * 1024 * 1024;

    UnsavedChangesRoom(UnsavedChangesFile file, store::Context &context, QObject *parent = nullptr);

    // Starts making a larger room when the store needs more than the room
    // kept and the disk has the space; nothing while a room is in the
    // making.
    void keepUp();
    // Whether a larger room is in the making.
    bool isGrowing() const { return m_making.has_value(); }
    // At a quit, once the work pool has ended: a room made by then takes the
    // place of the room kept; one still in the making is left to the next
    // launch. Nothing is made after.
    void finishAtQuit();

signals:
    // A room in the making has taken the place of the room kept.
    void roomGrown(qint64 size);

private:
    // Puts the room made in the place of the room kept, or logs why not;
    // true when it took its place.
    bool take(const std::optional<QString> &failure);
    // Whether the disk's free space holds a room of `size` and the space
    // spared; logs a refusal.
    bool diskHasRoomFor(qint64 size);

    UnsavedChangesFile m_file;
    QString m_storeFile;
    // Until the room made has taken the place of the room kept, or failed.
    std::optional<QFuture<std::optional<QString>>> m_making;
    qint64 m_makingSize = 0;
    bool m_ended = false;
    // The free space the last refused growth saw, until one is asked for.
    std::optional<qint64> m_freeAtRefusal;
};

} // namespace scrivet
