/*
 * Builds the store's SQL text from the entity and join descriptions and runs none of it. Names go
 * in quoted, and row values are left as `?` marks to be bound. Statements that carry whole rows
 * share one column order, `id`, then the fields, then the to-ones, and whoever binds values or
 * reads columns has to follow it.
 */
#include "store/TableSql_p.h"

namespace scrivet::detail {

using store::DeleteRule;
using store::Entity;
using store::FieldDescriptor;
using store::JoinRelation;
using store::SqlType;
using store::ToOneDescriptor;

namespace {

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

} // namespace

// Doubles a quote inside the name, as SQL requires: `a"b` becomes `"a""b"`.
QString quotedIdentifier(const QString &identifier)
{
    return u'"' + QString(identifier).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The default goes in as it stands, so it must already be an SQL literal. When a column is added
// to an existing table, SQLite accepts NOT NULL only with a default other than NULL.
QString columnDefinition(const FieldDescriptor &field)
{
    QString column = quotedIdentifier(field.name) + u' ' + sqlTypeName(field.type);
    if (!field.nullable)
        column += QStringLiteral(" NOT NULL");
    if (field.defaultLiteral)
        column += QStringLiteral(" DEFAULT ") + *field.defaultLiteral;
    return column;
}

// The column accepts NULL, which both an unset link and SET NULL need. Being deferred, the
// constraint is checked at commit, so with foreign keys enforced, rows that point at each other
// can be inserted in any order within one transaction.
QString columnDefinition(const ToOneDescriptor &toOne)
{
    const QString onDelete =
        toOne.whenTargetDeleted == DeleteRule::cascade ? QStringLiteral("CASCADE") : QStringLiteral("SET NULL");
    return QStringLiteral("%1 TEXT REFERENCES %2(\"id\") ON DELETE %3 DEFERRABLE INITIALLY DEFERRED")
        .arg(quotedIdentifier(toOne.name), quotedIdentifier(toOne.target().name()), onDelete);
}

// The table leads the list because its indexes need it to exist. The index on each to-one spares
// lookups by target, and SQLite's own search for pointing rows on a delete, a scan of the whole
// table.
QStringList createTableStatements(const Entity &entity)
{
    QStringList columns{QStringLiteral("\"id\" TEXT NOT NULL PRIMARY KEY")};
    for (const FieldDescriptor &f : entity.fields())
        columns.append(columnDefinition(f));
    QStringList indexes;
    for (const ToOneDescriptor &r : entity.toOnes()) {
        columns.append(columnDefinition(r));
        indexes.append(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3)")
                           .arg(quotedIdentifier(entity.name() + u'_' + r.name), quotedIdentifier(entity.name()),
                                quotedIdentifier(r.name)));
    }
    return QStringList{QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
                           .arg(quotedIdentifier(entity.name()), columns.join(u", "))} +
        indexes;
}

QString addColumnStatement(const Entity &entity, const QString &definition)
{
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quotedIdentifier(entity.name()), definition);
}

QStringList createJoinStatements(const JoinRelation &relation)
{
    const QString left = relation.left().name();
    const QString right = relation.right().name();
    const auto column = [](const QString &name) {
        return QStringLiteral("%1 TEXT NOT NULL REFERENCES %1(\"id\") ON DELETE CASCADE DEFERRABLE INITIALLY "
                              "DEFERRED")
            .arg(quotedIdentifier(name));
    };
    // UNIQUE keeps one row per pair, and its index leads with the left column. Lookups by the
    // right column cannot seek in that one, hence the second index.
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2, %3, UNIQUE(%4, %5))")
                .arg(quotedIdentifier(relation.table), column(left), column(right), quotedIdentifier(left),
                     quotedIdentifier(right)),
            QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3)")
                .arg(quotedIdentifier(relation.table + u'_' + right), quotedIdentifier(relation.table),
                     quotedIdentifier(right))};
}

namespace {

QStringList columnNames(const Entity &entity)
{
    QStringList names{QStringLiteral("\"id\"")};
    for (const FieldDescriptor &f : entity.fields())
        names.append(quotedIdentifier(f.name));
    for (const ToOneDescriptor &r : entity.toOnes())
        names.append(quotedIdentifier(r.name));
    return names;
}

} // namespace

QString columnList(const Entity &entity)
{
    return columnNames(entity).join(u", ");
}

// With a field `title` and a to-one `project`, INSERT takes id, title, project as 1 to 3, while
// UPDATE takes title, project, id: the id moves from first to last.
TableStatements tableStatements(const Entity &entity)
{
    const QStringList names = columnNames(entity);
    const QString columns = names.join(u", ");
    const QString table = quotedIdentifier(entity.name());
    TableStatements statements;
    statements.insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, columns, QStringList(names.size(), QStringLiteral("?")).join(u", "));
    QStringList assignments;
    // Skips `id`, which `columnNames` puts first.
    for (const QString &column : names.mid(1))
        assignments.append(column + QStringLiteral(" = ?"));
    // An entity with `id` alone has nothing to assign, and SQL allows no empty SET, so `update` is
    // not filled in.
    if (!assignments.isEmpty())
        statements.update = QStringLiteral("UPDATE %1 SET %2 WHERE \"id\" = ?").arg(table, assignments.join(u", "));
    statements.remove = QStringLiteral("DELETE FROM %1 WHERE \"id\" = ?").arg(table);
    statements.selectById = QStringLiteral("SELECT %1 FROM %2 WHERE \"id\" = ?").arg(columns, table);
    return statements;
}

QString selectByToOneStatement(const Entity &entity, const ToOneDescriptor &toOne)
{
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY rowid")
        .arg(columnList(entity), quotedIdentifier(entity.name()), quotedIdentifier(toOne.name));
}

QString anyByToOneStatement(const Entity &entity, const ToOneDescriptor &toOne)
{
    return QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
        .arg(quotedIdentifier(entity.name()), quotedIdentifier(toOne.name));
}

// With a limit, the WHERE text appears once but the ORDER BY twice, since `IN` does not keep the
// inner order. A `?` in a clause is therefore bound once, whereas one in an order key would appear
// twice.
QString selectWhereStatement(const Entity &entity, const QStringList &clauses, const QStringList &order,
                             std::optional<qsizetype> limit)
{
    const QString table = quotedIdentifier(entity.name());
    const QString where =
        clauses.isEmpty() ? QString() : QStringLiteral(" WHERE ") + clauses.join(QStringLiteral(" AND "));
    // `rowid` settles ties between equal keys, and is the whole order when no keys are given.
    const QString orderBy =
        QStringLiteral(" ORDER BY ") + (order + QStringList{QStringLiteral("rowid")}).join(QStringLiteral(", "));
    if (!limit)
        return QStringLiteral("SELECT %1 FROM %2").arg(columnList(entity), table) + where + orderBy;
    // The rows are ranked by their keys alone; only the few kept are read
    // whole.
    return QStringLiteral("SELECT %1 FROM %2 WHERE rowid IN (SELECT rowid FROM %2%3%4 LIMIT %5)%4")
        .arg(columnList(entity), table, where, orderBy, QString::number(*limit));
}

// The strings fill the result by position: link, unlink, right ids for a left id, left ids for a
// right id. Linking a pair again meets the table's UNIQUE and is ignored, so the pair keeps its
// place in the order.
JoinStatements joinStatements(const JoinRelation &relation)
{
    const QString t = quotedIdentifier(relation.table);
    const QString left = quotedIdentifier(relation.left().name());
    const QString right = quotedIdentifier(relation.right().name());
    return {QStringLiteral("INSERT OR IGNORE INTO %1 (%2, %3) VALUES (?, ?)").arg(t, left, right),
            QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?").arg(t, left, right),
            QStringLiteral("SELECT %3 FROM %1 WHERE %2 = ? ORDER BY rowid").arg(t, left, right),
            QStringLiteral("SELECT %2 FROM %1 WHERE %3 = ? ORDER BY rowid").arg(t, left, right)};
}

} // namespace scrivet::detail
