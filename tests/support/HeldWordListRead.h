#pragma once

#include "voice/engine/VoiceCeiling_p.h"

#include <QFuture>
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <utility>

namespace scrivet::test {

// Starts the program's word-list read again, held on the work pool until
// release(): a test sees what the program does while the list is still being
// read, and on which thread it is read. The end lets the held read finish and
// starts the compiled-in list's read again for the tests that follow.
class HeldWordListRead {
public:
    HeldWordListRead()
    {
        detail::restartSharedScorerRead([this] {
            m_thread.store(QThread::currentThread());
            // Let go after a while all the same, so that a test whose main
            // thread waits for the read fails rather than hangs.
            m_gate.tryAcquire(1, giveUpMs);
            return detail::readShippedScorer();
        });
        m_read = VoiceCeiling::sharedScorerRead();
    }
    ~HeldWordListRead()
    {
        release();
        m_read.waitForFinished();
        detail::restartSharedScorerRead(detail::readShippedScorer);
    }
    HeldWordListRead(const HeldWordListRead &) = delete;
    HeldWordListRead &operator=(const HeldWordListRead &) = delete;

    void release() { m_gate.release(std::exchange(m_held, 0)); }

    // The thread the list was read on; null before the read began.
    QThread *thread() const { return m_thread.load(); }

private:
    static constexpr int giveUpMs = 10000;

    QSemaphore m_gate;
    int m_held = 1;
    std::atomic<QThread *> m_thread{nullptr};
    QFuture<const VoiceCeiling::Scorer *> m_read;
};

} // namespace scrivet::test
