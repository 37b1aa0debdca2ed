#pragma once

#include <QtGlobal>
#include <memory>

namespace scrivet {

namespace detail {
class ContinuousWaits;
}

// A wait started on a `ContinuousClock`. Cancelling it withdraws the wait:
// its call never comes, and the clock no longer wakes for it. An empty
// handle, or one whose wait has already been called or whose clock is gone,
// cancels nothing. Used on the thread that started the wait.
class ContinuousWait {
public:
    ContinuousWait() = default;

    void cancel();

private:
    friend class detail::ContinuousWaits;
    ContinuousWait(std::weak_ptr<detail::ContinuousWaits> waits, quint64 id) : m_waits(std::move(waits)), m_id(id) { }

    std::weak_ptr<detail::ContinuousWaits> m_waits;
    quint64 m_id = 0;
};

} // namespace scrivet
