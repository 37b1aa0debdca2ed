#pragma once

#include "core/WhenFinished.h"
#include "model/project/Mode.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace scrivet {
class Draft;
class Project;
} // namespace scrivet

namespace scrivet::detail {

// Calls `done` on `context`'s thread with the future's value, or none when it
// failed or was cancelled. Nothing is called once `context` is gone.
template <typename T>
void whenSettled(QFuture<T> future, QObject *context, std::function<void(std::optional<T>)> done)
{
    scrivet::whenFinished(context, std::move(future), [done = std::move(done)](QFuture<T> finished) {
        std::optional<T> value;
        try {
            finished.waitForFinished();
            if (finished.resultCount() > 0)
                value = finished.result();
        } catch (...) {
        }
        done(std::move(value));
    });
}

// Calls `done` on `context`'s thread once the future has ended in any way.
void whenFinished(QFuture<void> future, QObject *context, std::function<void()> done);
QFuture<void> finishedFuture();

QString sampleSourceID(const QUuid &sampleID);
QString admiredSourceID(const QUuid &passageID);
QString projectSourceID(const QUuid &projectID);

// The piece's newest live draft, whichever prompt it belongs to: the latest
// created, the higher version on a tie.
Draft *newestLiveDraft(const Project &project);
// The draft's text cleaned, without the sentences of the piece's authorship
// ledger: the writer's own sentences.
QString writersOwnText(const Project &project, const Draft &draft);
// The piece's register for listening: ambiguous counts as none.
std::optional<Mode> listeningMode(const Project &project);

} // namespace scrivet::detail
