#include "store/ChangeSet.h"

namespace scrivet::store {

void ChangeSet::add(const Entity &entity, const QUuid &id, ChangeKind kind)
{
    for (Change &change : m_changes) {
        if (change.entity == &entity && change.id == id) {
            // An insertion stays an insertion until it is deleted again.
            if (kind == ChangeKind::deleted || change.kind != ChangeKind::inserted)
                change.kind = kind;
            return;
        }
    }
    m_changes.append(Change{&entity, id, kind});
}

bool ChangeSet::contains(const Entity &entity) const
{
    return std::any_of(m_changes.begin(), m_changes.end(), [&](const Change &c) { return c.entity == &entity; });
}

bool ChangeSet::contains(const Entity &entity, const QUuid &id) const
{
    return std::any_of(m_changes.begin(), m_changes.end(),
                       [&](const Change &c) { return c.entity == &entity && c.id == id; });
}

} // namespace scrivet::store
