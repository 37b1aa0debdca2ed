#pragma once

#include <QFuture>
#include <QHash>
#include <QList>
#include <QUuid>

namespace scrivet {

// The model work running for each piece (readings, brief extraction, change
// summaries), kept by its future so that deleting the piece for good cancels
// it. Cancelling a future made with mappedFuture cancels the model call
// behind it; a result that still arrives is dropped, since a cancelled future
// takes no result. Continuations re-fetch their records by id all the same.
// Main thread only.
class PieceModelWork {
public:
    template <typename T>
    void track(const QUuid &projectID, const QFuture<T> &work)
    {
        add(projectID, QFuture<void>(work));
    }

    // Cancels every piece of work still running for the piece and forgets it.
    void cancelFor(const QUuid &projectID);

    // The work still running for the piece.
    qsizetype runningCount(const QUuid &projectID) const;

private:
    void add(const QUuid &projectID, QFuture<void> work);

    QHash<QUuid, QList<QFuture<void>>> m_running;
};

} // namespace scrivet
