#pragma once

#include "app/UnsavedTextFile.h"

#include <QObject>

namespace scrivet {

namespace store {
class Context;
}

// Keeps the room beside the store for what a quit could not save as large as
// the store's texts may need (UnsavedTextFile::roomFor): the least room at
// once when it is made, and more on a worker, then and after each save,
// whenever the room kept is smaller than the store needs (a write on a full
// disk uses the room up). The room kept stays in use while a larger one is
// made beside it. Main thread only.
class UnsavedTextRoom final : public QObject {
    Q_OBJECT

public:
    UnsavedTextRoom(UnsavedTextFile file, store::Context &context, QObject *parent = nullptr);

    // Starts making a larger room when the store needs more than the room
    // kept; nothing while a room is in the making.
    void keepUp();

signals:
    // A room in the making has taken the place of the room kept.
    void roomGrown(qint64 size);

private:
    UnsavedTextFile m_file;
    QString m_storeFile;
    bool m_making = false;
};

} // namespace scrivet
