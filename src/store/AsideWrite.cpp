/*
 * Saves a context's pending changes on a worker while its records stay in use. The constructor
 * copies the values to bind into closures, notes what is saved, moves the pending lists out of the
 * context and then starts the transaction. finish() waits for it and either buries the deleted
 * records or has restore() put the changes back. The failure text is shared with the worker
 * without a lock, so it may be read only once the future has finished.
 */
#include "store/AsideWrite_p.h"

#include "store/SqliteError.h"

#include "core/WorkPool.h"

#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <functional>
#include <sqlite3.h>

namespace scrivet::store {

namespace {

// One statement of the write: its SQL and, in parameter order, copies of the
// values that bind to it.
struct PendingStatement {
    QString sql;
    // The first entry binds to parameter 1, the second to parameter 2, so values must be added in
    // the order of the SQL's placeholders.
    std::vector<std::function<void(Statement &, int)>> values;
};

std::function<void(Statement &, int)> capturedId(const QUuid &id)
{
    // The id is captured by value because the closure runs later, on the worker, when the caller's
    // reference may be gone.
    return [id](Statement &s, int i) { Column<QUuid>::bind(s, i, id); };
}

// Copies of the record's column values in column order: fields, then to-ones.
void captureColumns(std::vector<std::function<void(Statement &, int)>> &values, const Record &record)
{
    const Entity &entity = record.entity();
    for (const FieldDescriptor &f : entity.fields())
        values.push_back(f.capture(record));
    for (const ToOneDescriptor &r : entity.toOnes()) {
        // link() takes a mutable record, hence the cast. The target's id is read now, so that the
        // closure touches no record.
        const std::optional<QUuid> target = r.link(const_cast<Record &>(record)).targetId();
        values.push_back([target](Statement &s, int i) {
            if (target)
                Column<QUuid>::bind(s, i, *target);
            else
                s.bindNull(i);
        });
    }
}

// Runs the statements in one transaction; fills `failure` when it is rolled back.
void runStatements(sqlite3 *db, const std::vector<PendingStatement> &statements, std::optional<QString> &failure)
{
    try {
        // Takes SQLite's write lock before the first statement instead of midway. It stands
        // outside the inner try because a failed BEGIN leaves no transaction to roll back.
        execute(db, QStringLiteral("BEGIN IMMEDIATE"));
        try {
            for (const PendingStatement &pending : statements) {
                Statement s(db, pending.sql, false);
                if (!s.isValid())
                    throw SqliteError(SQLITE_ERROR, s.prepareError());
                int index = 1;
                for (const auto &bind : pending.values)
                    bind(s, index++);
                s.run();
            }
            execute(db, QStringLiteral("COMMIT"));
        } catch (const SqliteError &) {
            // The result is ignored on purpose: SQLite may have rolled back by itself already, and
            // the first error is the one to report.
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    } catch (const SqliteError &e) {
        failure = e.detail();
    }
}

} // namespace

Context::Private::AsideWrite::AsideWrite(Private &context, quint64 serial)
    : m_serial(serial)
    , m_failure(std::make_shared<std::optional<QString>>())
{
    auto statements = std::make_shared<std::vector<PendingStatement>>();
    // Rows are inserted before the updates and link changes that may refer to them; deletions come
    // last.
    for (Record *r : context.inserted) {
        if (r->isDeleted())
            continue;
        PendingStatement &s = statements->emplace_back(PendingStatement{context.table(r->entity()).sql.insert, {}});
        s.values.push_back(capturedId(r->m_id));
        captureColumns(s.values, *r);
        m_saved.add(r->entity(), r->m_id, ChangeKind::inserted);
    }
    for (Record *r : context.updated) {
        // A table without an update statement has nothing to write, so its record is left out of
        // the change set as well. It is still marked as no longer pending below.
        if (r->isDeleted() || context.table(r->entity()).sql.update.isEmpty())
            continue;
        PendingStatement &s = statements->emplace_back(PendingStatement{context.table(r->entity()).sql.update, {}});
        captureColumns(s.values, *r);
        // Here the id comes last, whereas an insertion binds it first. With two fields and one
        // to-one, an insertion has the id at 1 and the columns at 2 to 4; an update has the
        // columns at 1 to 3 and the id at 4.
        s.values.push_back(capturedId(r->m_id));
        m_saved.add(r->entity(), r->m_id, ChangeKind::updated);
    }
    for (const LinkChange &change : context.linkChanges) {
        const Join &join = context.join(*change.relation);
        statements->push_back(PendingStatement{change.linked ? join.insertSql : join.removeSql,
                                               {capturedId(change.left), capturedId(change.right)}});
    }
    for (Record *r : context.deleted) {
        statements->push_back(PendingStatement{context.table(r->entity()).sql.remove, {capturedId(r->m_id)}});
        m_saved.add(r->entity(), r->m_id, ChangeKind::deleted);
    }

    // Inserted records that were deleted again never had a row.
    for (Record *r : std::exchange(context.inserted, {})) {
        if (r->isDeleted()) {
            context.bury(r);
            continue;
        }
        // Counts as stored before its row is written; restore() takes this back if the write
        // fails.
        r->m_state = Record::State::stored;
        m_inserted.push_back(r);
    }
    for (Record *r : std::exchange(context.updated, {})) {
        if (r->isDeleted())
            continue;
        // With the flag cleared, restore() can tell a record changed during the write, whose flag
        // is set again, from one left alone.
        r->m_pendingUpdate = false;
        m_updated.push_back(r);
    }
    // Deleted records keep their place in memory, so that nothing reads
    // their rows back while the write runs.
    m_deleted = std::exchange(context.deleted, {});
    m_linkChanges = std::exchange(context.linkChanges, {});
    // The lambda holds the statements and the failure through shared pointers and does not use
    // this object. The database handle is a plain pointer, so the connection must stay open until
    // the future ends.
    m_future = QtConcurrent::run(writePool(), [db = context.db, statements, failure = m_failure] {
        runStatements(db, *statements, *failure);
        statements->clear();
    });
}

bool Context::Private::AsideWrite::holds(const Entity &entity) const
{
    // Entities are compared by address. Link changes are not looked at, so a write made only of
    // those holds no entity.
    const auto ofEntity = [&](const Record *r) { return &r->entity() == &entity; };
    return std::ranges::any_of(m_inserted, ofEntity) || std::ranges::any_of(m_updated, ofEntity) ||
        std::ranges::any_of(m_deleted, ofEntity);
}

std::optional<QString> Context::Private::AsideWrite::wait() const
{
    // Waits on a copy, which shares the future's state, because this method is const.
    QFuture<void>(m_future).waitForFinished();
    return *m_failure;
}

std::variant<ChangeSet, StoreError> Context::Private::AsideWrite::finish(Private &context)
{
    const std::optional<QString> failure = wait();
    if (!failure) {
        for (Record *r : m_deleted)
            context.bury(r);
        return m_saved;
    }
    restore(context);
    return StoreError(StoreError::Kind::saveFailed, *failure);
}

void Context::Private::AsideWrite::restore(Private &context)
{
    // A record deleted meanwhile stays deleted (its row, if any, goes with
    // the next save); one changed meanwhile is written again after its
    // insertion.
    std::vector<Record *> inserted;
    for (Record *r : m_inserted) {
        if (r->isDeleted())
            continue;
        r->m_state = Record::State::inserted;
        inserted.push_back(r);
    }
    // Older changes go in front: if A and B failed and C was inserted since, the list becomes A,
    // B, C.
    context.inserted.insert(context.inserted.begin(), inserted.begin(), inserted.end());
    std::vector<Record *> updated;
    for (Record *r : m_updated) {
        // A flag that is already set means the record was queued again during the write; adding it
        // here would list it twice.
        if (r->isDeleted() || r->m_pendingUpdate)
            continue;
        r->m_pendingUpdate = true;
        updated.push_back(r);
    }
    context.updated.insert(context.updated.begin(), updated.begin(), updated.end());
    context.deleted.insert(context.deleted.begin(), m_deleted.begin(), m_deleted.end());
    // A link to a record deleted meanwhile went with it.
    const auto isDeleted = [&context](const Entity &entity, const QUuid &id) {
        const auto &objects = context.table(entity).objects;
        const auto found = objects.find(id);
        // An id that is not in memory counts as not deleted, so its link change is kept.
        return found != objects.end() && found->second->isDeleted();
    };
    std::erase_if(m_linkChanges, [&](const LinkChange &change) {
        return isDeleted(change.relation->left(), change.left) || isDeleted(change.relation->right(), change.right);
    });
    context.linkChanges.insert(context.linkChanges.begin(), m_linkChanges.begin(), m_linkChanges.end());
}

} // namespace scrivet::store
