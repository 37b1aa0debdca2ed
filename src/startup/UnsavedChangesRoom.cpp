/*
 * Grows a reserve file on disk in steps, so that unsaved text still has somewhere to go when the
 * disk is full. Each save and each reported copy size leads to keepUp(), which compares the room
 * wanted with the room kept and hands the slow file work to the write pool. The result comes back
 * to this object, where take() swaps the new room in and a further check follows. One growth runs
 * at a time, with m_making as the guard.
 */
#include "startup/UnsavedChangesRoom.h"

#include "core/WhenFinished.h"
#include "core/WorkPool.h"
#include "store/Context.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace scrivet {

namespace {

void log(const QString &line)
{
    qWarning("%s", qUtf8Printable(QStringLiteral("[UnsavedChangesRoom] ") + line));
}

} // namespace

UnsavedChangesRoom::UnsavedChangesRoom(UnsavedChangesFile file, store::Context &context, QObject *parent)
    : QObject(parent)
    , m_file(std::move(file))
    , m_storeFile(context.path())
{
    connect(&context, &store::Context::didSave, this, &UnsavedChangesRoom::keepUp);
    try {
        m_file.settleRoomLeftAside();
        m_file.reserveRoom(UnsavedChangesFile::reservedRoom);
    } catch (const FileError &error) {
        // A disk without that room has none for more before a save.
        log(QStringLiteral("no room kept for unsaved text: ") + error.detail());
        // The connection made above stays, so the next save tries again through keepUp().
        return;
    }
    keepUp();
}

void UnsavedChangesRoom::keepUp()
{
    if (m_ended || m_making)
        return;
    const qint64 wanted = UnsavedChangesFile::roomFor(UnsavedChangesFile::storedBytes(m_storeFile), m_copyBytes);
    if (wanted <= m_file.roomKept())
        return;
    const qint64 size = roomTheDiskHolds(wanted);
    if (size == 0)
        return;
    m_makingSize = size;
    // The task works on its own copy of the file object and touches no member; a FileError comes
    // back as text for take() to log.
    m_making = QtConcurrent::run(writePool(), [file = m_file, size]() -> std::optional<QString> {
        try {
            file.makeRoomAside(size);
            return std::nullopt;
        } catch (const FileError &error) {
            return error.detail();
        }
    });
    whenFinished(this, *m_making, [this](const std::optional<QString> &failure) {
        if (m_ended)
            return;
        // Must come before keepUp(), which returns at once while m_making is set.
        m_making.reset();
        // The store may have grown further meanwhile; after a failure, the
        // next save tries again.
        if (take(failure))
            keepUp();
    });
}

void UnsavedChangesRoom::finishAtQuit()
{
    m_ended = true;
    // Still set here only when the callback above has not run yet; the result count is checked
    // because a cancelled future can be finished without a result.
    if (m_making && m_making->isFinished() && m_making->resultCount() > 0)
        take(m_making->result());
}

void UnsavedChangesRoom::holdCopiesOf(qint64 copyBytes)
{
    // Stored even while a growth runs; the check after that growth succeeds then counts it.
    m_copyBytes = copyBytes;
    keepUp();
}

qint64 UnsavedChangesRoom::roomTheDiskHolds(qint64 wanted)
{
    const QString folder = QFileInfo(m_file.reservePath()).absolutePath();
    qint64 free = 0;
    try {
        free = m_file.writes().freeSpace(folder);
    } catch (const FileError &error) {
        // A growth the disk has no room for fails and gives back what it took.
        log(QStringLiteral("the free space for the room is unknown: ") + error.detail());
        return wanted;
    }
    if (m_freeAtRefusal && free <= *m_freeAtRefusal)
        return 0;
    constexpr qint64 mebibyte = 1024 * 1024;
    // With 20.5 MiB free, 4.5 MiB remain beside the spared 16, so at most 4 MiB are asked for.
    // Below 16 MiB free the result is zero or negative and the growth is refused.
    const qint64 held = std::min(wanted, (free - freeSpaceSpared) / mebibyte * mebibyte);
    if (held > m_file.roomKept()) {
        m_freeAtRefusal.reset();
        return held;
    }
    m_freeAtRefusal = free;
    log(QStringLiteral("the room for unsaved text stays at %1 bytes: %2 bytes are wanted, the disk has %3 free")
            .arg(QString::number(m_file.roomKept()), QString::number(wanted), QString::number(free)));
    return 0;
}

bool UnsavedChangesRoom::take(const std::optional<QString> &failure)
{
    std::optional<QString> notTaken = failure;
    try {
        if (!notTaken)
            m_file.takeRoomMadeAside();
    } catch (const FileError &error) {
        notTaken = error.detail();
    }
    if (notTaken) {
        log(QStringLiteral("the room for unsaved text stays at %1 bytes: %2")
                .arg(QString::number(m_file.roomKept()), *notTaken));
        return false;
    }
    emit roomGrown(m_makingSize);
    return true;
}

} // namespace scrivet
