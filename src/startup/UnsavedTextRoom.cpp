/*
 * Sizes the room for unsaved text from the bytes stored for the store and grows it on a work pool
 * when it falls short. One making runs at a time; its result returns to this object, which puts
 * the new room in place, signals it and measures again.
 */
#include "startup/UnsavedTextRoom.h"

#include "core/WhenFinished.h"
#include "core/WorkPool.h"
#include "store/Context.h"

#include <QtConcurrent/QtConcurrentRun>

namespace scrivet {

namespace {

void log(const QString &line)
{
    qWarning("%s", qUtf8Printable(QStringLiteral("[UnsavedTextRoom] ") + line));
}

} // namespace

UnsavedTextRoom::UnsavedTextRoom(UnsavedTextFile file, store::Context &context, QObject *parent)
    : QObject(parent)
    , m_file(std::move(file))
    , m_storeFile(context.path())
{
    // Connected before any room is reserved, so that when the reserving fails and returns early,
    // later saves still call keepUp.
    connect(&context, &store::Context::didSave, this, &UnsavedTextRoom::keepUp);
    try {
        m_file.settleRoomLeftAside();
        m_file.reserveRoom(UnsavedTextFile::reservedRoom);
    } catch (const FileError &error) {
        // A disk without that room has none for more before a save.
        log(QStringLiteral("no room kept for unsaved text: ") + error.detail());
        return;
    }
    keepUp();
}

void UnsavedTextRoom::keepUp()
{
    if (m_making)
        return;
    const qint64 wanted = UnsavedTextFile::roomFor(UnsavedTextFile::storedBytes(m_storeFile));
    if (wanted <= m_file.roomKept())
        return;
    m_making = true;
    // The worker gets its own copy of the file object and hands a failure back as text; an empty
    // result means the room was made.
    QFuture<std::optional<QString>> making =
        QtConcurrent::run(workPool(), [file = m_file, wanted]() -> std::optional<QString> {
            try {
                file.makeRoomAside(wanted);
                return std::nullopt;
            } catch (const FileError &error) {
                return error.detail();
            }
        });
    whenFinished(this, making, [this, wanted](const std::optional<QString> &failure) {
        // Cleared before the outcome is looked at, so a failure leaves the next save free to try
        // and the keepUp below isn't turned away.
        m_making = false;
        std::optional<QString> notTaken = failure;
        try {
            if (!notTaken)
                m_file.takeRoomMadeAside();
        } catch (const FileError &error) {
            notTaken = error.detail();
        }
        if (notTaken) {
            // The next save tries again.
            log(QStringLiteral("the room for unsaved text stays at %1 bytes: %2")
                    .arg(QString::number(m_file.roomKept()), *notTaken));
            return;
        }
        emit roomGrown(wanted);
        // The store may have grown further meanwhile.
        keepUp();
    });
}

} // namespace scrivet
