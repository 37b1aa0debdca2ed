#pragma once

#include "llm/RetryWait.h"

#include <QList>
#include <QPromise>
#include <memory>
#include <vector>

namespace scrivet {

// A retry wait for tests: records every wait asked for and, unless told to
// hold, ends it at once, so no test sleeps for real. A held wait stays
// pending until released or cancelled by the caller.
class RecordedWaits {
public:
    RetryWait wait();
    const QList<double> &seconds() const { return m_seconds; }
    void holdWaits(bool hold) { m_hold = hold; }
    // Waits asked for and still pending.
    qsizetype pendingCount() const;
    bool lastWaitCancelled() const;
    void releaseAll();

private:
    QList<double> m_seconds;
    bool m_hold = false;
    std::vector<std::shared_ptr<QPromise<void>>> m_pending;
};

} // namespace scrivet
