/*
 * Keeps the running work of each piece as entries, and unseen failure sentences by piece and kind.
 * Each entry has its own watcher, whose slot drops the entry, runs the continuation and then emits
 * workEnded. A piece's key goes with its last entry, so an empty m_running means that no work is
 * left to wait for.
 */
#include "workspace/PieceModelWork.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QTimer>

namespace scrivet {

QString pieceWorkKind(QAnyStringView kind, const std::optional<QUuid> &promptID)
{
    return kind.toString() + QLatin1Char('/') + (promptID ? promptID->toString(QUuid::WithoutBraces) : QString());
}

PieceModelWork::PieceModelWork(QObject *parent) : QObject(parent)
{
}

PieceModelWork::~PieceModelWork() = default;

void PieceModelWork::add(const QUuid &projectID, const QString &kind, QFuture<void> work, std::function<void()> done)
{
    // Two pieces of work may share a kind, so the serial tells which entry ended.
    const quint64 serial = ++m_nextSerial;
    m_running[projectID].append(Running{serial, kind, work, !done});
    // The watcher is the continuation's owner: it lives with the workspace,
    // so the work lands whatever screen is shown when it ends.
    auto *watcher = new QFutureWatcher<void>(this);
    // Connected before setFuture, so that the finish of a future that is already done is not
    // missed.
    connect(watcher, &QFutureWatcherBase::finished, this,
            [this, watcher, projectID, kind, serial, done = std::move(done)] {
                watcher->deleteLater();
                // Removed before the continuation runs, so inside `done` this work no longer
                // counts in runningCount or isRunning.
                ended(projectID, serial);
                if (done)
                    done();
                emit workEnded(projectID, kind);
            });
    watcher->setFuture(work);
}

void PieceModelWork::ended(const QUuid &projectID, quint64 serial)
{
    // cancelFor may have taken the list already; the watcher still reports the finish, and the
    // continuation still runs.
    const auto found = m_running.find(projectID);
    if (found == m_running.end())
        return;
    found->removeIf([serial](const Running &running) { return running.serial == serial; });
    if (found->isEmpty())
        m_running.erase(found);
}

void PieceModelWork::cancelFor(const QUuid &projectID)
{
    const QList<Running> running = m_running.take(projectID);
    for (Running entry : running)
        entry.work.cancel();
    m_notices.remove(projectID);
}

void PieceModelWork::cancel(const QUuid &projectID, const QString &kind)
{
    const QList<Running> running = m_running.value(projectID);
    // Copies of a QFuture share one state, so cancelling the copy cancels the work itself. The
    // entry stays in m_running until its watcher reports the finish.
    for (Running entry : running) {
        if (entry.kind == kind)
            entry.work.cancel();
    }
}

void PieceModelWork::letRunningWorkLand(std::chrono::milliseconds limit)
{
    emit landingBeforeQuit();
    // Tested after the signal, because its slots may add work. Each workEnded tests again, so work
    // that a continuation starts is waited for too, within the same limit.
    if (!m_running.isEmpty()) {
        QEventLoop waiting;
        QTimer::singleShot(limit, &waiting, &QEventLoop::quit);
        const QMetaObject::Connection landed = connect(this, &PieceModelWork::workEnded, &waiting, [this, &waiting] {
            if (m_running.isEmpty())
                waiting.quit();
        });
        waiting.exec(QEventLoop::ExcludeUserInputEvents);
        disconnect(landed);
    }
    // The keys are copied first, since cancelFor removes from m_running during the loop.
    const QList<QUuid> pieces = m_running.keys();
    for (const QUuid &projectID : pieces)
        cancelFor(projectID);
}

qsizetype PieceModelWork::runningCount(const QUuid &projectID) const
{
    return m_running.value(projectID).size();
}

bool PieceModelWork::isRunning(const QUuid &projectID, const QString &kind) const
{
    // Tracked work has run its own ending once its future has finished,
    // before the watcher here hears of it.
    const QList<Running> running = m_running.value(projectID);
    return std::any_of(running.begin(), running.end(), [&kind](const Running &entry) {
        return entry.kind == kind && !(entry.endsWithWork && entry.work.isFinished());
    });
}

void PieceModelWork::leaveNotice(const QUuid &projectID, const QString &kind, const QString &sentence)
{
    m_notices[projectID].insert(kind, sentence);
}

std::optional<QString> PieceModelWork::takeNotice(const QUuid &projectID, const QString &kind)
{
    const auto found = m_notices.find(projectID);
    if (found == m_notices.end() || !found->contains(kind))
        return std::nullopt;
    // Taking removes the sentence, so a second call gives none until another notice is left.
    const QString sentence = found->take(kind);
    if (found->isEmpty())
        m_notices.erase(found);
    return sentence;
}

} // namespace scrivet
