#include "workspace/PieceModelWork.h"

namespace scrivet {

void PieceModelWork::add(const QUuid &projectID, QFuture<void> work)
{
    QList<QFuture<void>> &running = m_running[projectID];
    // Work that ended is dropped here, so the list never grows past what runs.
    running.removeIf([](const QFuture<void> &future) { return future.isFinished(); });
    if (!work.isFinished())
        running.append(std::move(work));
    if (running.isEmpty())
        m_running.remove(projectID);
}

void PieceModelWork::cancelFor(const QUuid &projectID)
{
    const QList<QFuture<void>> running = m_running.take(projectID);
    for (QFuture<void> work : running)
        work.cancel();
}

qsizetype PieceModelWork::runningCount(const QUuid &projectID) const
{
    const QList<QFuture<void>> running = m_running.value(projectID);
    return std::count_if(running.begin(), running.end(),
                         [](const QFuture<void> &future) { return !future.isFinished(); });
}

} // namespace scrivet
