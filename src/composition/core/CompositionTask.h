#pragma once

#include "workspace/ContinuousWait.h"

#include <QFuture>
#include <functional>
#include <memory>

namespace scrivet {

// The handle of one piece of the room's asynchronous work: cancelling it asks
// the work to stop at its next wait, and two handles are equal only when they
// name the same work. Main thread only.
class CompositionTask {
public:
    // A new, running piece of work.
    static CompositionTask start();
    // The work of a future: cancelling the handle cancels the future.
    template <typename T>
    static CompositionTask of(QFuture<T> future)
    {
        CompositionTask task = start();
        task.m_state->cancelFuture = [future]() mutable { future.cancel(); };
        return task;
    }

    void cancel() const;
    bool isCancelled() const { return m_state->cancelled; }
    // The wait the work is in now (replacing the one before, which has
    // ended): cancelling the task withdraws it, so it wakes nothing.
    void waitsOn(ContinuousWait wait) const;

    friend bool operator==(const CompositionTask &a, const CompositionTask &b) { return a.m_state == b.m_state; }

private:
    struct State {
        bool cancelled = false;
        std::function<void()> cancelFuture;
        ContinuousWait wait;
    };
    std::shared_ptr<State> m_state;
};

} // namespace scrivet
