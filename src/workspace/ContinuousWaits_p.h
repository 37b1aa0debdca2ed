#pragma once

#include "workspace/ContinuousWait.h"

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace scrivet::detail {

// The waits a continuous clock has started and not yet called, earliest
// first (waits due at the same time in the order they were started).
class ContinuousWaits final : public std::enable_shared_from_this<ContinuousWaits> {
public:
    using Due = std::chrono::nanoseconds;
    struct Entry {
        Due due;
        quint64 id;
        QPointer<QObject> context;
        std::function<void()> done;
    };

    ContinuousWait add(Due due, QObject *context, std::function<void()> done);
    // Withdraws a wait; nothing when it is no longer here.
    void cancel(quint64 id);
    // The earliest wait's due time, none when nothing waits.
    std::optional<Due> earliest() const;
    // Takes out the earliest wait when it is due by `now`.
    std::optional<Entry> takeDue(Due now);
    qsizetype size() const { return static_cast<qsizetype>(m_entries.size()); }

    // Called after the earliest wait may have changed by an `add` or a
    // `cancel` (not by `takeDue`).
    std::function<void()> earliestMayHaveChanged;

private:
    std::vector<Entry> m_entries;
    quint64 m_nextID = 1;
};

} // namespace scrivet::detail
