#include "store/Entity.h"

#include "core/Text.h"


namespace scrivet::store {

namespace {

QString quoted(const QString &identifier)
{
    return u'"' + QString(identifier).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString sqlTypeName(SqlType type)
{
    switch (type) {
    case SqlType::text: return QStringLiteral("TEXT");
    case SqlType::integer: return QStringLiteral("INTEGER");
    case SqlType::real: return QStringLiteral("REAL");
    case SqlType::blob: return QStringLiteral("BLOB");
    }
    return {};
}

struct Registry {
    std::vector<const Entity &(*)()> entities;
    std::vector<const JoinRelation &(*)()> joins;
};

Registry &registry()
{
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
    QStringList columns{QStringLiteral("\"id\" TEXT NOT NULL PRIMARY KEY")};
    for (const FieldDescriptor &f : m_fields) {
        QString column = quoted(f.name) + u' ' + sqlTypeName(f.type);
        if (!f.nullable)
            column += QStringLiteral(" NOT NULL");
        if (f.defaultLiteral)
            column += QStringLiteral(" DEFAULT ") + *f.defaultLiteral;
        columns.append(column);
    }
    QStringList statements;
    QStringList indexes;
    for (const ToOneDescriptor &r : m_toOnes) {
        const QString onDelete = r.whenTargetDeleted == DeleteRule::cascade ? QStringLiteral("CASCADE")
                                                                            : QStringLiteral("SET NULL");
        columns.append(QStringLiteral("%1 TEXT REFERENCES %2(\"id\") ON DELETE %3 DEFERRABLE INITIALLY DEFERRED")
                           .arg(quoted(r.name), quoted(r.target().name()), onDelete));
        indexes.append(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3)")
                           .arg(quoted(m_name + u'_' + r.name), quoted(m_name), quoted(r.name)));
    }
    statements.append(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(quoted(m_name), columns.join(u", ")));
    statements.append(indexes);
    return statements;
}

QString Entity::versionHash() const
{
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
