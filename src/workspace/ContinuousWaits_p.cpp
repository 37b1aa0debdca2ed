/*
 * Keeps pending waits sorted by due time, so the next to run is at the front. Adding or cancelling
 * at the front reports through earliestMayHaveChanged, while takeDue() stays silent and leaves its
 * caller to ask for the new earliest.
 */
#include "workspace/ContinuousWaits_p.h"

#include <algorithm>

namespace scrivet::detail {

ContinuousWait ContinuousWaits::add(Due due, QObject *context, std::function<void()> done)
{
    const quint64 id = m_nextID++;
    // Ids grow, so a wait goes after every other due at the same time.
    const auto at = std::upper_bound(m_entries.begin(), m_entries.end(), due,
                                     [](Due value, const Entry &entry) { return value < entry.due; });
    // Decided before the insertion, which can invalidate `at`.
    const bool first = at == m_entries.begin();
    m_entries.insert(at, Entry{due, id, context, std::move(done)});
    if (first && earliestMayHaveChanged)
        earliestMayHaveChanged();
    return ContinuousWait(weak_from_this(), id);
}

void ContinuousWaits::cancel(quint64 id)
{
    const auto found =
        std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry &entry) { return entry.id == id; });
    // A wait already taken by takeDue() is not found, so cancelling it changes nothing.
    if (found == m_entries.end())
        return;
    const bool first = found == m_entries.begin();
    m_entries.erase(found);
    if (first && earliestMayHaveChanged)
        earliestMayHaveChanged();
}

std::optional<ContinuousWaits::Due> ContinuousWaits::earliest() const
{
    if (m_entries.empty())
        return std::nullopt;
    return m_entries.front().due;
}

std::optional<ContinuousWaits::Entry> ContinuousWaits::takeDue(Due now)
{
    if (m_entries.empty() || m_entries.front().due > now)
        return std::nullopt;
    // Moved out and erased before it is returned, so its call may add or cancel waits freely.
    Entry entry = std::move(m_entries.front());
    m_entries.erase(m_entries.begin());
    return entry;
}

} // namespace scrivet::detail
