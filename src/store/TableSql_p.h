#pragma once

// Every piece of table and column SQL the store writes, in one place: the
// tables and indexes of record types and join relations, the columns added
// to older tables, and the statements the context prepares. Identifiers are
// always quoted; values never appear here, only "?" placeholders.

#include "store/Entity.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace scrivet::detail {

QString quotedIdentifier(const QString &identifier);

// A field's or a to-one's column as declared in CREATE TABLE and ALTER TABLE.
QString columnDefinition(const store::FieldDescriptor &field);
QString columnDefinition(const store::ToOneDescriptor &toOne);

// CREATE TABLE for the record type, then the indexes of its to-one columns.
QStringList createTableStatements(const store::Entity &entity);
QString addColumnStatement(const store::Entity &entity, const QString &definition);
QStringList createJoinStatements(const store::JoinRelation &relation);

// The columns every statement of a record type reads and writes, in order:
// "id", the fields, the to-ones.
QString columnList(const store::Entity &entity);

struct TableStatements {
    QString insert;
    QString update; // empty for a type with no column besides "id"
    QString remove;
    QString selectById;
};
TableStatements tableStatements(const store::Entity &entity);
// The rows whose to-one points at one id, in stored order.
QString selectByToOneStatement(const store::Entity &entity, const store::ToOneDescriptor &toOne);
// One row, or none, of the records whose `toOne` is the bound id.
QString anyByToOneStatement(const store::Entity &entity, const store::ToOneDescriptor &toOne);
// The rows meeting `clauses` (joined with AND), sorted by `order` (ORDER BY
// terms) and then in stored order, the first `limit` of them when given.
QString selectWhereStatement(const store::Entity &entity, const QStringList &clauses, const QStringList &order = {},
                             std::optional<qsizetype> limit = std::nullopt);

struct JoinStatements {
    QString insert;
    QString remove;
    QString selectRight; // the rights of one left
    QString selectLeft; // the lefts of one right
};
JoinStatements joinStatements(const store::JoinRelation &relation);

} // namespace scrivet::detail
