#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QUuid>

namespace scrivet::store {

class Entity;

enum class ChangeKind { inserted, updated, deleted };

struct Change {
    const Entity *entity;
    QUuid id;
    ChangeKind kind;
};

// The records that changed, one entry per record (its latest kind), so that
// a screen can ask whether anything it shows is among them.
class ChangeSet {
public:
    void add(const Entity &entity, const QUuid &id, ChangeKind kind);
    const QList<Change> &changes() const { return m_changes; }
    bool isEmpty() const { return m_changes.isEmpty(); }

    bool contains(const Entity &entity) const;
    bool contains(const Entity &entity, const QUuid &id) const;
    template <typename T>
    bool contains() const
    {
        return contains(T::staticEntity());
    }
    template <typename T>
    bool contains(const QUuid &id) const
    {
        return contains(T::staticEntity(), id);
    }

private:
    QList<Change> m_changes;
    QHash<QPair<const Entity *, QUuid>, qsizetype> m_index;
};

} // namespace scrivet::store

Q_DECLARE_METATYPE(scrivet::store::ChangeSet)
