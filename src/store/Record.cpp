/*
 * Keeps the relationships between records and reports their changes to the context. A to-one holds
 * either a pointer to its target or just the target's id, which is exchanged for the pointer on
 * first use. A to-many stores nothing of its own here: it is read and changed through the child's
 * inverse to-one, so that link is the one to keep right. Records outside a context can hold
 * to-ones, but lookups by id need the context.
 */
#include "store/Record.h"

#include "store/Context.h"

namespace scrivet::store {

Record::~Record() = default;

// A record outside a context has nowhere to report to, so its change goes unnoted.
void Record::didChange()
{
    if (m_context)
        m_context->recordChanged(*this);
}

// Answers without looking anything up, so it also works for a detached record or a target that is
// not loaded. The pointer goes first, as the id is cleared once the target is known.
std::optional<QUuid> ToOneLink::targetId() const
{
    if (m_target)
        return m_target->id();
    return m_targetId;
}

// Sets the state as read, without noting a change. The old pointer has to go, or it would hide the
// new id from targetId() and resolve().
void ToOneLink::loadTargetId(std::optional<QUuid> id)
{
    m_target = nullptr;
    m_targetId = std::move(id);
}

Record *ToOneLink::resolve(const Entity &targetEntity) const
{
    if (m_target || !m_targetId)
        return m_target;
    Context *context = m_owner->context();
    if (!context)
        return nullptr;
    // A target that is not found leaves the id in place, so a later call tries again and
    // targetId() still answers.
    if (Record *found = context->objectWithId(targetEntity, *m_targetId)) {
        m_target = found;
        m_targetId.reset();
    }
    return m_target;
}

void ToOneLink::assign(const Entity &targetEntity, Record *target)
{
    if (target && !canPointAt(*target))
        return;
    Record *old = m_target;
    if (!old && m_targetId && m_owner->context())
        old = m_owner->context()->objectWithId(targetEntity, *m_targetId);
    // Two nulls are not enough to stop here. An id whose record was not found also gives a null
    // old target, and assigning null must then still clear that id and count as a change.
    if (old == target && (target || !m_targetId))
        return;
    // Both members are settled before anyone is told, so the context sees the new target when it
    // is called.
    m_target = target;
    m_targetId.reset();
    m_owner->didChange();
    if (Context *context = m_owner->context())
        context->toOneChanged(*m_owner, *this, old, target);
}

// A link does not know its own descriptor, so it finds it by comparing addresses with the owner's
// links.
bool ToOneLink::isOwnerLink() const
{
    for (const ToOneDescriptor &desc : m_owner->entity().toOnes()) {
        if (&desc.link(*m_owner) == this)
            return desc.whenTargetDeleted == DeleteRule::cascade;
    }
    return false;
}

bool ToOneLink::recordIsUnowned() const
{
    for (const ToOneDescriptor &desc : m_owner->entity().toOnes()) {
        if (desc.whenTargetDeleted == DeleteRule::cascade && desc.link(*m_owner).isSet())
            return false;
    }
    return true;
}

bool ToOneLink::canPointAt(Record &target) const
{
    // A detached record may point anywhere: inserting it checks its links.
    Context *context = m_owner->context();
    if (!context)
        return true;
    if (target.isDeleted()) {
        qWarning("[Store] A %s was not linked to a deleted %s.", qPrintable(m_owner->entity().name()),
                 qPrintable(target.entity().name()));
        // A record made for an owner that is gone goes the way the owner's
        // deletion would have taken it, had it been linked in time.
        if (m_owner->isInserted() && isOwnerLink() && recordIsUnowned())
            context->remove(m_owner);
        return false;
    }
    if (target.context() != context) {
        qWarning("[Store] A %s was not linked to a %s that is not in its store; insert that first.",
                 qPrintable(m_owner->entity().name()), qPrintable(target.entity().name()));
        return false;
    }
    return true;
}

// The inverse is looked up by name in the child type. A name that is no to-one there gives an
// empty list, as does an owner outside a context.
QList<Record *> ToManyBase::records(const Entity &child) const
{
    Context *context = m_owner->context();
    const ToOneDescriptor *inverse = child.toOne(QLatin1StringView(m_inverse));
    if (!context || !inverse)
        return {};
    return context->children(*m_owner, child, *inverse);
}

bool ToManyBase::hasRecords(const Entity &child) const
{
    Context *context = m_owner->context();
    const ToOneDescriptor *inverse = child.toOne(QLatin1StringView(m_inverse));
    if (!context || !inverse)
        return false;
    return context->hasChildren(*m_owner, child, *inverse);
}

void ToManyBase::setInverse(const Entity &child, Record *record, Record *target) const
{
    if (const ToOneDescriptor *inverse = child.toOne(QLatin1StringView(m_inverse))) {
        ToOneLink &link = inverse->link(*record);
        // A null target means taking the child away from this owner. If the child has meanwhile
        // moved from A to B, removing it from A must not cut its link to B.
        if (!target && link.targetId() != m_owner->id())
            return;
        link.assign(inverse->target(), target);
    }
}

QList<Record *> ManyToManyBase::records() const
{
    Context *context = m_owner->context();
    if (!context)
        return {};
    return context->linked(*m_owner, m_relation());
}

void ManyToManyBase::link(Record *other, bool linked) const
{
    Context *context = m_owner->context();
    // One side in a context is enough to get this far; the owner's context is preferred when it
    // has one.
    if (!context)
        context = other->context();
    if (!context) {
        qWarning("[Store] Two records that are not in a store cannot be linked.");
        return;
    }
    context->setLinked(*m_owner, *other, m_relation(), linked);
}

} // namespace scrivet::store
