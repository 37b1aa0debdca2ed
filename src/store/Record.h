#pragma once

#include <QList>
#include <QUuid>
#include <optional>
#include <utility>

namespace scrivet::store {

class Context;
class Entity;
struct JoinRelation;

// The base of every stored record. A record is made detached (by its creation
// constructor, or by its default constructor "as read from the store"),
// inserted into a Context, which owns it from then on, and saved with the
// Context. Records are touched on the main thread only.
class Record {
public:
    Record(const Record &) = delete;
    Record &operator=(const Record &) = delete;
    virtual ~Record();

    virtual const Entity &entity() const = 0;

    // The unique `id` of the record.
    const QUuid &id() const { return m_id; }
    // The context the record lives in; null while detached.
    Context *context() const { return m_context; }
    // Inserted and not yet saved.
    bool isInserted() const { return m_state == State::inserted; }
    // Deleted from its context (the deletion may not be saved yet).
    bool isDeleted() const { return m_state == State::deleted; }

protected:
    // Records made with no id take a fresh one when inserted.
    Record() = default;
    explicit Record(QUuid id) : m_id(id) { }

private:
    friend class Context;
    template <typename>
    friend class Field;
    friend class ToOneLink;

    enum class State : unsigned char { detached, inserted, stored, deleted };

    void didChange();

    QUuid m_id;
    Context *m_context = nullptr;
    State m_state = State::detached;
    bool m_pendingUpdate = false;
};

// One stored field of a record: read it with `field()`, write it with
// `field.set(value)`. Writing a different value marks the record changed and
// reaches the context's change signal.
template <typename T>
class Field {
public:
    explicit Field(Record *owner, T initial = T{}) : m_owner(owner), m_value(std::move(initial)) { }
    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;

    const T &operator()() const { return m_value; }
    void set(T value)
    {
        if (m_value == value)
            return;
        m_value = std::move(value);
        m_owner->didChange();
    }

    // Used by the store when it reads a row: no change is recorded.
    void load(T value) { m_value = std::move(value); }

private:
    Record *m_owner;
    T m_value;
};

// The untyped part of a to-one relationship. The target is held as a pointer
// once known, or as the stored id until first read.
class ToOneLink {
public:
    ToOneLink(const ToOneLink &) = delete;
    ToOneLink &operator=(const ToOneLink &) = delete;

    std::optional<QUuid> targetId() const;
    bool isSet() const { return m_target != nullptr || m_targetId.has_value(); }

    // Used by the store when it reads a row.
    void loadTargetId(std::optional<QUuid> id);
    // The target if it is already in memory, without reading the store.
    Record *loadedTarget() const { return m_target; }

protected:
    explicit ToOneLink(Record *owner) : m_owner(owner) { }
    Record *resolve(const Entity &targetEntity) const;
    // Points the link at `target`. In a store, a deleted target or one
    // outside the store is refused with a log line and the link stays as it
    // was; a record inserted and not yet saved that has no owner and is
    // given a deleted one is deleted with it. A detached record's links are
    // checked when it is inserted.
    void assign(const Entity &targetEntity, Record *target);

private:
    friend class Context;
    friend class ToManyBase;
    bool canPointAt(Record &target) const;
    bool isOwnerLink() const;
    bool recordIsUnowned() const;

    Record *m_owner;
    mutable Record *m_target = nullptr;
    mutable std::optional<QUuid> m_targetId;
};

// A to-one relationship to a record of type T (for an owned record, its
// `project`). Setting it keeps the inverse to-many list of the old and the
// new target up to date.
template <typename T>
class ToOne : public ToOneLink {
public:
    explicit ToOne(Record *owner) : ToOneLink(owner) { }
    T *operator()() const { return static_cast<T *>(resolve(T::staticEntity())); }
    void set(T *target) { assign(T::staticEntity(), target); }
};

// The untyped part of a to-many list: the records whose to-one named
// `inverse` points at the owner.
class ToManyBase {
public:
    ToManyBase(const ToManyBase &) = delete;
    ToManyBase &operator=(const ToManyBase &) = delete;

protected:
    ToManyBase(Record *owner, const char *inverse) : m_owner(owner), m_inverse(inverse) { }
    QList<Record *> records(const Entity &child) const;
    bool hasRecords(const Entity &child) const;
    void setInverse(const Entity &child, Record *record, Record *target) const;
    Record *owner() const { return m_owner; }

private:
    Record *m_owner;
    const char *m_inverse;
};

// A to-many list, loaded from the store on first read and kept up to date
// afterwards. Stored order is insertion order. The list of a record that is
// not in a context is empty.
template <typename T>
class ToMany : public ToManyBase {
public:
    ToMany(Record *owner, const char *inverse) : ToManyBase(owner, inverse) { }

    QList<T *> operator()() const
    {
        const QList<Record *> found = records(T::staticEntity());
        QList<T *> typed;
        typed.reserve(found.size());
        for (Record *r : found)
            typed.append(static_cast<T *>(r));
        return typed;
    }
    qsizetype size() const { return records(T::staticEntity()).size(); }
    // Reads none of the records when the store alone can tell.
    bool isEmpty() const { return !hasRecords(T::staticEntity()); }
    // Sets the child's inverse to-one to the owner.
    void append(T *child) const { setInverse(T::staticEntity(), child, owner()); }
    // Clears the child's inverse to-one; the child itself stays.
    void remove(T *child) const { setInverse(T::staticEntity(), child, nullptr); }
};

// The untyped part of one side of a many-to-many relationship kept in a join
// table.
class ManyToManyBase {
public:
    ManyToManyBase(const ManyToManyBase &) = delete;
    ManyToManyBase &operator=(const ManyToManyBase &) = delete;

protected:
    ManyToManyBase(Record *owner, const JoinRelation &(*relation)()) : m_owner(owner), m_relation(relation) { }
    QList<Record *> records() const;
    void link(Record *other, bool linked) const;

private:
    Record *m_owner;
    const JoinRelation &(*m_relation)();
};

// One side of a many-to-many relationship (a project's `tags`, a tag's
// `projects`). Deleting a record on either side only unlinks it.
template <typename T>
class ManyToMany : public ManyToManyBase {
public:
    ManyToMany(Record *owner, const JoinRelation &(*relation)()) : ManyToManyBase(owner, relation) { }

    QList<T *> operator()() const
    {
        const QList<Record *> found = records();
        QList<T *> typed;
        typed.reserve(found.size());
        for (Record *r : found)
            typed.append(static_cast<T *>(r));
        return typed;
    }
    bool contains(const T *other) const { return records().contains(const_cast<T *>(other)); }
    void insert(T *other) const { link(other, true); }
    void remove(T *other) const { link(other, false); }
};

} // namespace scrivet::store
