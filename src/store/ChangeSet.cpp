/*
 * Lists changed records in the order they were first added, with a hash from entity and id to list
 * position, so that add() can merge repeats. Entries are never removed, which keeps those
 * positions valid.
 */
#include "store/ChangeSet.h"

namespace scrivet::store {

void ChangeSet::add(const Entity &entity, const QUuid &id, ChangeKind kind)
{
    const auto key = qMakePair(&entity, id);
    const auto found = m_index.constFind(key);
    if (found != m_index.constEnd()) {
        Change &change = m_changes[*found];
        // An insertion stays an insertion until it is deleted again.
        if (kind == ChangeKind::deleted || change.kind != ChangeKind::inserted)
            change.kind = kind;
        return;
    }
    // The size before the append is the new entry's position.
    m_index.insert(key, m_changes.size());
    m_changes.append(Change{&entity, id, kind});
}

bool ChangeSet::contains(const Entity &entity) const
{
    return std::any_of(m_changes.begin(), m_changes.end(), [&](const Change &c) { return c.entity == &entity; });
}

bool ChangeSet::contains(const Entity &entity, const QUuid &id) const
{
    return m_index.contains(qMakePair(&entity, id));
}

} // namespace scrivet::store
