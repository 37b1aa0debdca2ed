/*
 * Looks up the columns and to-ones of a record type by name, derives its schema fingerprint, and
 * keeps the process-wide list of record types and join relations. Registration stores only
 * accessor functions; the descriptions are fetched when the lists are asked for.
 */
#include "store/Entity.h"

#include "core/Text.h"
#include "store/TableSql_p.h"

namespace scrivet::store {

namespace {

struct Registry {
    std::vector<const Entity &(*)()> entities;
    std::vector<const JoinRelation &(*)()> joins;
};

Registry &registry()
{
    // Built on first call, so registrations running during static initialization work whichever
    // source file is initialized first.
    static Registry instance;
    return instance;
}

} // namespace

const FieldDescriptor *Entity::field(QAnyStringView name) const
{
    for (const FieldDescriptor &f : m_fields) {
        if (QAnyStringView::equal(f.name, name))
            return &f;
    }
    return nullptr;
}

const ToOneDescriptor *Entity::toOne(QAnyStringView name) const
{
    for (const ToOneDescriptor &r : m_toOnes) {
        if (QAnyStringView::equal(r.name, name))
            return &r;
    }
    return nullptr;
}

QStringList Entity::createStatements() const
{
    return detail::createTableStatements(*this);
}

QString Entity::versionHash() const
{
    // Hashes the SQL text itself, so a different column order counts as a change too.
    return text::fnv1a64Hex(createStatements().join(u'\n').toUtf8());
}

bool registerEntity(const Entity &(*entity)())
{
    registry().entities.push_back(entity);
    return true;
}

bool registerJoin(const JoinRelation &(*relation)())
{
    registry().joins.push_back(relation);
    return true;
}

std::vector<const Entity *> registeredEntities()
{
    std::vector<const Entity *> entities;
    for (auto entity : registry().entities) {
        const Entity *e = &entity();
        // An entity registered twice is listed once, at its first position.
        if (std::find(entities.begin(), entities.end(), e) == entities.end())
            entities.push_back(e);
    }
    return entities;
}

std::vector<const JoinRelation *> registeredJoins()
{
    std::vector<const JoinRelation *> joins;
    for (auto relation : registry().joins) {
        const JoinRelation *j = &relation();
        if (std::find(joins.begin(), joins.end(), j) == joins.end())
            joins.push_back(j);
    }
    return joins;
}

} // namespace scrivet::store
