// Changes kept as plain values (`Context::pendingRecords`) brought back into
// a store.

#include "store/Context.h"
#include "store/PendingRecords.h"

#include "core/Uuid.h"

#include <memory>
#include <sqlite3.h>

namespace scrivet::store {

namespace {

// Gives null for a name that no registered type has, which the caller reports as unreadable.
const Entity *entityNamed(const QString &name)
{
    for (const Entity *entity : registeredEntities()) {
        if (entity->name() == name)
            return entity;
    }
    return nullptr;
}

// Matches on the join table's name, which is what a kept link stores as its relation.
const JoinRelation *relationNamed(const QString &table)
{
    for (const JoinRelation *relation : registeredJoins()) {
        if (relation->table == table)
            return relation;
    }
    return nullptr;
}

// The outer optional tells a column the row does not hold from one it holds as null. The first
// leaves the record's value alone, the second clears it, so the two must not be merged.
std::optional<QVariant> columnOf(const PendingRecords::Row &row, const QString &name)
{
    for (const auto &[column, value] : row.columns) {
        if (column == name)
            return value;
    }
    return std::nullopt;
}

// Whether every owner the row names is an id or none.
bool ownersReadable(const Entity &entity, const PendingRecords::Row &row)
{
    for (const ToOneDescriptor &desc : entity.toOnes()) {
        const std::optional<QVariant> column = columnOf(row, desc.name);
        if (column && !column->isNull() &&
            (column->typeId() != QMetaType::QString || !uuidFromText(column->toString())))
            return false;
    }
    return true;
}

// sqlite3_close_v2 may be called while a statement is still open; SQLite then puts off the closing
// until that statement is finalized.
struct CloseDatabase {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

// A connection of its own in which kept values are read back as a row is.
Database valuesDatabase()
{
    // A failed open usually still gives a handle that has to be closed, and closing a null one
    // does nothing.
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        throw SqliteError(SQLITE_CANTOPEN, QStringLiteral("no database for the kept values"));
    }
    return Database(db);
}

// Loads the row's fields into the record as a read from the store does
// (no change noted). Gives whether a value differs from what it held.
bool loadFields(sqlite3 *db, const PendingRecords::Row &row, Record &record)
{
    // Only fields the row holds take part, so the others keep what the record has. A column whose
    // name the type does not know is passed over.
    std::vector<std::pair<const FieldDescriptor *, QVariant>> present;
    for (const FieldDescriptor &f : record.entity().fields()) {
        if (std::optional<QVariant> value = columnOf(row, f.name))
            present.emplace_back(&f, std::move(*value));
    }
    // A row may hold to-ones alone, and a SELECT without any columns is not valid SQL.
    if (present.empty())
        return false;
    QStringList parameters;
    for (size_t i = 0; i < present.size(); ++i)
        parameters.append(QStringLiteral("?"));
    // Fields load from a statement, so the kept values are bound to a query that simply gives them
    // back. Two fields make "SELECT ?,?", with the first bound to parameter 1 and read from column
    // 0, as parameters count from 1 and columns from 0.
    Statement s(db, QStringLiteral("SELECT ") + parameters.join(u','), false);
    if (!s.isValid())
        throw SqliteError(SQLITE_ERROR, s.prepareError());
    for (size_t i = 0; i < present.size(); ++i)
        bindStoredForm(s, int(i) + 1, present[i].first->type, present[i].second);
    s.step();
    bool changed = false;
    for (size_t i = 0; i < present.size(); ++i) {
        const FieldDescriptor &f = *present[i].first;
        // Read before the load overwrites it, since the comparison below needs the old value.
        const QVariant before = f.value(record);
        f.load(s, int(i), record);
        changed = changed || f.value(record) != before;
    }
    return changed;
}

} // namespace

// Works in a fixed order: fields, to-ones, deletions, links. To-ones and links look up records by
// id, so the records must have been put back by then. What cannot be interpreted, such as an
// unknown type, goes to unreadable; what is understood but cannot be put back goes to lost. If the
// scratch database does not open, everything is given back as lost and the store is left
// untouched.
Context::Restored Context::restorePending(const PendingRecords &pending)
{
    Restored restored;
    Database values;
    try {
        values = valuesDatabase();
    } catch (const SqliteError &e) {
        qWarning("[Store] Could not bring back the changes kept: %s", qPrintable(e.detail()));
        restored.lost = pending;
        return restored;
    }
    // Carries a row from the first pass to the second. The row pointer leads into the caller's
    // pending changes, which stay in place during the call. The flag made marks a record created
    // here, which may have to be removed again.
    struct Placed {
        const PendingRecords::Row *row;
        Record *record;
        bool made;
        bool changed;
    };
    std::vector<Placed> placed;
    // The fields first, each record made again where the store has none.
    for (const PendingRecords::Row &row : pending.rows) {
        const Entity *entity = entityNamed(row.entity);
        // The owners' ids are checked before anything is loaded, so a row with a malformed one is
        // refused whole instead of being half applied.
        if (!entity || row.id.isNull() || !ownersReadable(*entity, row)) {
            restored.unreadable.rows.append(row);
            continue;
        }
        // An inserted row can end up here too, when the store already has a record of that id. It
        // is then treated as a change to that record.
        if (Record *record = objectWithId(*entity, row.id)) {
            bool changed = false;
            try {
                changed = loadFields(values.get(), row, *record);
            } catch (const SqliteError &e) {
                qWarning("[Store] Could not bring back a %s: %s", qPrintable(row.entity), qPrintable(e.detail()));
                restored.lost.rows.append(row);
                continue;
            }
            // Loading notes no change by itself, so the context is told here, and only when a
            // value really differs.
            if (changed)
                recordChanged(*record);
            placed.push_back({&row, record, false, changed});
            continue;
        }
        // A record changed here and deleted there stays deleted.
        if (!row.inserted) {
            restored.lost.rows.append(row);
            continue;
        }
        std::unique_ptr<Record> made = entity->make();
        // The id is set before the insertion, so that to-ones and links kept with the same changes
        // find the record under the id they name.
        made->m_id = row.id;
        try {
            loadFields(values.get(), row, *made);
        } catch (const SqliteError &e) {
            qWarning("[Store] Could not bring back a %s: %s", qPrintable(row.entity), qPrintable(e.detail()));
            restored.lost.rows.append(row);
            continue;
        }
        // Taken before the move, because insertRecord() takes over the ownership and leaves made
        // empty. The record's context then shows whether the insertion took.
        Record *record = made.get();
        insertRecord(std::move(made));
        if (record->context() != this) {
            // One of that id is in memory, deleted.
            restored.lost.rows.append(row);
            continue;
        }
        placed.push_back({&row, record, true, true});
    }
    // Then the to-ones, every record being in place: one whose owner is gone
    // cannot come back.
    for (Placed &p : placed) {
        bool ownerGone = false;
        for (const ToOneDescriptor &desc : p.record->entity().toOnes()) {
            const std::optional<QVariant> column = columnOf(*p.row, desc.name);
            if (!column)
                continue;
            const std::optional<QUuid> targetId = column->isNull() ? std::nullopt : uuidFromText(column->toString());
            Record *target = targetId ? objectWithId(desc.target(), *targetId) : nullptr;
            // Only a to-one that cascades makes the row lost. Under another rule a missing target
            // leaves target null, and the link is cleared below while the record stays.
            if (targetId && !target && desc.whenTargetDeleted == DeleteRule::cascade) {
                ownerGone = true;
                break;
            }
            ToOneLink &link = desc.link(*p.record);
            // Compares ids first, so that a link which already points at the right record is not
            // reported as a change.
            if (link.targetId() != (target ? std::optional(target->id()) : std::nullopt)) {
                link.assign(desc.target(), target);
                p.changed = true;
            }
        }
        if (ownerGone) {
            restored.lost.rows.append(*p.row);
            // Only a record created by this call is taken out again; one the store already had
            // stays.
            if (p.made)
                remove(p.record);
            continue;
        }
        if (p.changed)
            restored.changed.append(p.record);
    }
    for (const PendingRecords::Deletion &deletion : pending.deletions) {
        const Entity *entity = entityNamed(deletion.entity);
        if (!entity) {
            restored.unreadable.deletions.append(deletion);
            continue;
        }
        // A record that is already gone needs no deleting, so it is neither reported as lost nor
        // counted in restored.deleted.
        if (Record *record = objectWithId(*entity, deletion.id)) {
            remove(record);
            restored.deleted = true;
        }
    }
    for (const PendingRecords::Link &link : pending.links) {
        const JoinRelation *relation = relationNamed(link.relation);
        if (!relation) {
            restored.unreadable.links.append(link);
            continue;
        }
        Record *left = objectWithId(relation->left(), link.left);
        Record *right = objectWithId(relation->right(), link.right);
        // Both ends must exist. When one is missing, a link that was made is lost, while one that
        // was undone has nothing left to undo and is dropped.
        if (left && right)
            setLinked(*left, *right, *relation, link.linked);
        else if (link.linked)
            restored.lost.links.append(link);
    }
    return restored;
}

} // namespace scrivet::store
