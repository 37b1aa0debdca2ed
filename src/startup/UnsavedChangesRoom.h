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
// once when it is made, and more on a worker, then and after each save,
// whenever the room kept is smaller than the store needs (a write on a full
// disk uses the room up). The room kept stays in use while a larger one is
// made beside it. Main thread only.
class UnsavedChangesRoom final : public QObject {
    Q_OBJECT

public:
    UnsavedChangesRoom(UnsavedChangesFile file, store::Context &context, QObject *parent = nullptr);

    // Starts making a larger room when the store needs more than the room
    // kept; nothing while a room is in the making.
    void keepUp();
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

    UnsavedChangesFile m_file;
    QString m_storeFile;
    // Until the room made has taken the place of the room kept, or failed.
    std::optional<QFuture<std::optional<QString>>> m_making;
    qint64 m_makingSize = 0;
    bool m_ended = false;
};

} // namespace scrivet
