#pragma once

#include "workspace/ContinuousClock.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QSet>
#include <QString>
#include <QUuid>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace scrivet {

// Keeps background model calls from competing with foreground work. The
// foreground takes named holds; background work waits until none is left. A
// hold that is never released ends by itself after `maxHold`. Main thread only.
class BackgroundLLMGate final : public QObject {
public:
    // One named hold; every hold gets a fresh id, so two holds with the same
    // reason are different holds.
    struct Hold {
        QUuid id;
        QString reason;

        friend bool operator==(const Hold &, const Hold &) = default;
        friend size_t qHash(const Hold &hold, size_t seed = 0) { return qHashMulti(seed, hold.id, hold.reason); }
    };

    static constexpr std::chrono::seconds maxHold{600};

    explicit BackgroundLLMGate(ContinuousClock &clock, QObject *parent = nullptr);
    ~BackgroundLLMGate() override;

    // Adds a hold and arms its expiry `maxHold` from now.
    Hold hold(const QString &reason);
    // Removes the hold; when it was the last one, the waiters are woken. No
    // hold, or one already gone, does nothing and wakes nobody.
    void release(const std::optional<Hold> &hold);
    // Finishes once no hold is in force: at once when the gate is clear.
    // A woken waiter looks again when it gets to run and waits on when a new
    // hold was taken meanwhile. Cancelled when the gate goes first.
    QFuture<void> waitUntilClear();

    const QSet<Hold> &holds() const { return m_holds; }
    bool isClear() const { return m_holds.isEmpty(); }
    qsizetype waiterCount() const { return static_cast<qsizetype>(m_waiters.size()); }

private:
    using Waiter = std::shared_ptr<QPromise<void>>;

    void resumeWaiters();
    void recheck(const Waiter &waiter);

    ContinuousClock &m_clock;
    QSet<Hold> m_holds;
    std::vector<Waiter> m_waiters;
};

} // namespace scrivet
