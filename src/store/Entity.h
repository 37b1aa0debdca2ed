#pragma once

#include "store/Column.h"
#include "store/Record.h"

#include <QAnyStringView>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace scrivet::store {

// What deleting the target of a to-one does to the records that point at it.
enum class DeleteRule {
    nullify, // the to-one is cleared
    cascade, // the record is deleted too (an owned record)
};

struct FieldDescriptor {
    QString name;
    SqlType type;
    bool nullable;
    // SQL literal of the schema default, when the field declares one.
    std::optional<QString> defaultLiteral;
    std::function<void(Statement &, int, const Record &)> bind;
    // A copy of the current value that binds as `bind` does, on any thread:
    // the record itself is not read again.
    std::function<std::function<void(Statement &, int)>(const Record &)> capture;
    // Reads a column; NULL gives absent for optional fields and leaves a
    // non-optional field at its value as read from the store.
    std::function<void(const Statement &, int, Record &)> load;
    // The current value, for filtering and sorting in memory (invalid when absent).
    std::function<QVariant(const Record &)> value;
    // A statement that gives the rows of an earlier table their value when
    // the column is added, once every table is open; run only where the
    // table already had the column `beside`.
    struct AddedColumnFill {
        QString beside;
        QString statement;
    };
    std::optional<AddedColumnFill> fillWhenAdded;
};

struct ToOneDescriptor {
    QString name;
    const class Entity &(*target)();
    DeleteRule whenTargetDeleted;
    std::function<ToOneLink &(Record &)> link;
};

// A many-to-many relationship kept in its own join table with one column per
// side, named after each side's record type.
struct JoinRelation {
    QString table;
    const Entity &(*left)();
    const Entity &(*right)();
};

// The description of one record type: its table, columns and to-one
// relationships. Built once per type with EntityBuilder (see
// store/Context.h for how a record type is declared).
class Entity {
public:
    const QString &name() const { return m_name; }
    const std::vector<FieldDescriptor> &fields() const { return m_fields; }
    const std::vector<ToOneDescriptor> &toOnes() const { return m_toOnes; }
    const FieldDescriptor *field(QAnyStringView name) const;
    const ToOneDescriptor *toOne(QAnyStringView name) const;
    std::unique_ptr<Record> make() const { return m_make(); }

    // The table's CREATE statement and the indexes of its to-one columns.
    QStringList createStatements() const;
    // A fingerprint of the table's shape; changes whenever a column, a type,
    // a default or a relationship changes.
    QString versionHash() const;

private:
    template <typename>
    friend class EntityBuilder;
    QString m_name;
    std::vector<FieldDescriptor> m_fields;
    std::vector<ToOneDescriptor> m_toOnes;
    std::function<std::unique_ptr<Record>()> m_make;
};

// Marks a field whose initial value (the value a default-constructed record
// holds) is also the schema default of its column.
struct SchemaDefault { };
inline constexpr SchemaDefault schemaDefault{};

template <typename T>
class EntityBuilder {
public:
    explicit EntityBuilder(QString name)
    {
        m_entity.m_name = std::move(name);
        m_entity.m_make = [] { return std::unique_ptr<Record>(new T()); };
    }

    template <typename V>
    EntityBuilder &field(const char *name, Field<V> T::*member)
    {
        m_entity.m_fields.push_back(describe(name, member, std::nullopt));
        return *this;
    }

    template <typename V>
    EntityBuilder &field(const char *name, Field<V> T::*member, SchemaDefault)
    {
        const T prototype;
        m_entity.m_fields.push_back(describe(name, member, Column<V>::literal((prototype.*member)())));
        return *this;
    }

    // Fills the column of the field declared last when a table written by an
    // earlier declaration gains it beside the column `beside`: `statement`
    // (SQL) sets what the rows held then imply.
    EntityBuilder &filledWhenAdded(const char *beside, QString statement)
    {
        m_entity.m_fields.back().fillWhenAdded =
            FieldDescriptor::AddedColumnFill{QString::fromUtf8(beside), std::move(statement)};
        return *this;
    }

    // The to-one `project` (or other owner) of an owned record: deleting the
    // owner deletes this record; deleting this record only takes it off the
    // owner's list.
    template <typename O>
    EntityBuilder &ownedBy(const char *name, ToOne<O> T::*member)
    {
        return toOne(name, member, DeleteRule::cascade);
    }

    template <typename O>
    EntityBuilder &toOne(const char *name, ToOne<O> T::*member, DeleteRule whenTargetDeleted)
    {
        m_entity.m_toOnes.push_back(
            ToOneDescriptor{QString::fromUtf8(name), &O::staticEntity, whenTargetDeleted,
                            [member](Record &r) -> ToOneLink & { return static_cast<T &>(r).*member; }});
        return *this;
    }

    Entity build() { return std::move(m_entity); }

private:
    template <typename V>
    static FieldDescriptor describe(const char *name, Field<V> T::*member, std::optional<QString> defaultLiteral)
    {
        FieldDescriptor d;
        d.name = QString::fromUtf8(name);
        d.type = Column<V>::type;
        d.nullable = isOptionalColumn<V> || !defaultLiteral;
        d.defaultLiteral = std::move(defaultLiteral);
        d.bind = [member](Statement &s, int i, const Record &r) {
            Column<V>::bind(s, i, (static_cast<const T &>(r).*member)());
        };
        d.capture = [member](const Record &r) -> std::function<void(Statement &, int)> {
            return [value = V((static_cast<const T &>(r).*member)())](Statement &s, int i) {
                Column<V>::bind(s, i, value);
            };
        };
        d.load = [member](const Statement &s, int c, Record &r) {
            if constexpr (isOptionalColumn<V>) {
                (static_cast<T &>(r).*member).load(s.isNull(c) ? V{} : Column<V>::read(s, c));
            } else {
                if (!s.isNull(c))
                    (static_cast<T &>(r).*member).load(Column<V>::read(s, c));
            }
        };
        d.value = [member](const Record &r) { return Column<V>::variant((static_cast<const T &>(r).*member)()); };
        return d;
    }

    Entity m_entity;
};

// Record types and join relations register themselves (SCRIVET_REGISTER_RECORD)
// so that the store creates their tables and the deletion walk knows every
// record type that may point at a deleted record.
bool registerEntity(const Entity &(*entity)());
bool registerJoin(const JoinRelation &(*relation)());
std::vector<const Entity *> registeredEntities();
std::vector<const JoinRelation *> registeredJoins();

} // namespace scrivet::store

// Inside the class body of a record type T: declares `T::staticEntity()` and
// the `entity()` override.
#define SCRIVET_RECORD(Type)                                                                                           \
public:                                                                                                                \
    static const ::scrivet::store::Entity &staticEntity();                                                             \
    const ::scrivet::store::Entity &entity() const override                                                            \
    {                                                                                                                  \
        return staticEntity();                                                                                         \
    }

// Once, in the record type's .cpp file, after `T::staticEntity()`.
#define SCRIVET_REGISTER_RECORD(Type)                                                                                  \
    namespace {                                                                                                        \
    [[maybe_unused]] const bool registered##Type = ::scrivet::store::registerEntity(&Type::staticEntity);              \
    }

// Once, in the .cpp file that defines a join relation's accessor.
#define SCRIVET_REGISTER_JOIN(Accessor, Name)                                                                          \
    namespace {                                                                                                        \
    [[maybe_unused]] const bool registered##Name = ::scrivet::store::registerJoin(&Accessor);                          \
    }
