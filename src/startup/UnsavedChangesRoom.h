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
// the store's texts may need, and two of the last copy made of what is
// unsaved (UnsavedChangesFile::roomFor): the least room at once when it is
// made, and more on the write pool, then, after each save, each copy made
// and when a growth ends, whenever the room kept is smaller than that (a
// write on a full disk uses the room up). The store is measured only then:
// between saves it gains no text (a checkpoint copies its log into its
// file). The room kept stays in use while a larger one is made beside it.
// A growth takes no more than the disk's free space holds beside
// freeSpaceSpared, in whole MiB, so that it never takes the last free
// blocks from the disk's other writes for a moment; where that is no more
// than the room kept, none is asked of the disk, and after such a refusal
// again only once more free space is found. Main thread only.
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
    // A copy of `copyBytes` was made of what is unsaved: from now the room
    // is to hold two of it, and grows for that where the disk has the space.
    void holdCopiesOf(qint64 copyBytes);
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
    // The room to make for `wanted`: as much of it as the disk's free space
    // holds beside the space spared, in whole MiB; none when that is no more
    // than the room kept, which it logs.
    qint64 roomTheDiskHolds(qint64 wanted);

    UnsavedChangesFile m_file;
    QString m_storeFile;
    // Until the room made has taken the place of the room kept, or failed.
    std::optional<QFuture<std::optional<QString>>> m_making;
    qint64 m_makingSize = 0;
    // The last copy made of what is unsaved.
    qint64 m_copyBytes = 0;
    bool m_ended = false;
    // The free space the last refused growth saw, until one is asked for.
    std::optional<qint64> m_freeAtRefusal;
};

} // namespace scrivet
