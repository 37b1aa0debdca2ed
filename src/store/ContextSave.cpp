// The context's saves: save() writes every pending change in one
// transaction on the main thread; saveAside() hands them to a write on the
// write pool (store/AsideWrite_p.h) and takes its outcome in once it ends.

#include "store/AsideWrite_p.h"
#include "store/Context.h"
#include "store/Context_p.h"

#include "core/WhenFinished.h"

#include <sqlite3.h>
#include <utility>

namespace scrivet::store {

namespace {

// Binds the record's columns from index `first` in column order: fields, then to-ones.
int bindColumns(Statement &s, const Record &record, int first)
{
    // Returns the index after the last one bound. With three fields and one to-one, an insert
    // starting at 2 fills 2 to 5; an update starting at 1 fills 1 to 4 and gets back 5, where
    // save() binds the id.
    const Entity &entity = record.entity();
    int index = first;
    for (const FieldDescriptor &f : entity.fields())
        f.bind(s, index++, record);
    for (const ToOneDescriptor &r : entity.toOnes()) {
        const auto target = r.link(const_cast<Record &>(record)).targetId();
        // An absent target needs an explicit NULL: the statement is reused, and SQLite keeps
        // bindings across a reset, so the previous record's target would be written instead.
        if (target)
            Column<QUuid>::bind(s, index, *target);
        else
            s.bindNull(index);
        ++index;
    }
    return index;
}

} // namespace

bool Context::save()
{
    // A write under way is taken in first, so its outcome is settled before the pending lists are
    // read.
    finishWriting();
    // This save covers what saveSoon() asked to have written afterwards.
    d->writeAfter = false;
    if (!hasChanges()) {
        d->lastSaveError.reset();
        return true;
    }
    ChangeSet saved;
    try {
        // Takes SQLite's write lock up front. It stands outside the inner try because a failed
        // BEGIN leaves no transaction to roll back.
        execute(d->db, QStringLiteral("BEGIN IMMEDIATE"));
        try {
            for (Record *r : d->inserted) {
                // Inserted and deleted again between saves: there is no row to write or remove, so
                // the record is only buried after the commit.
                if (r->isDeleted())
                    continue;
                Statement &s = d->table(r->entity()).insert;
                Column<QUuid>::bind(s, 1, r->m_id);
                bindColumns(s, *r, 2);
                s.run();
                s.reset();
                saved.add(r->entity(), r->m_id, ChangeKind::inserted);
            }
            for (Record *r : d->updated) {
                if (r->isDeleted())
                    continue;
                Statement &s = d->table(r->entity()).update;
                if (!s.isValid())
                    continue;
                const int idIndex = bindColumns(s, *r, 1);
                Column<QUuid>::bind(s, idIndex, r->m_id);
                s.run();
                s.reset();
                saved.add(r->entity(), r->m_id, ChangeKind::updated);
            }
            // Runs after the inserts, so rows for both sides exist, and in list order, so a link
            // followed by its unlink leaves no row.
            for (const Private::LinkChange &change : d->linkChanges) {
                Private::Join &join = d->join(*change.relation);
                Statement &s = change.linked ? join.insert : join.remove;
                Column<QUuid>::bind(s, 1, change.left);
                Column<QUuid>::bind(s, 2, change.right);
                s.run();
                s.reset();
            }
            for (Record *r : d->deleted) {
                Statement &s = d->table(r->entity()).remove;
                Column<QUuid>::bind(s, 1, r->m_id);
                s.run();
                s.reset();
                saved.add(r->entity(), r->m_id, ChangeKind::deleted);
            }
            execute(d->db, QStringLiteral("COMMIT"));
        } catch (const SqliteError &) {
            // Called directly with its result ignored, so the error that caused the rollback is
            // the one rethrown.
            sqlite3_exec(d->db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    } catch (const SqliteError &e) {
        StoreError error(StoreError::Kind::saveFailed, e.detail());
        qWarning("[Store] Save failed and was rolled back; the changes stay pending: %s", qPrintable(e.detail()));
        d->lastSaveError = error;
        emit saveFailed(error);
        return false;
    }

    // Records and lists change only after COMMIT; a failure above leaves them as they were for the
    // next save.
    for (Record *r : d->inserted) {
        if (r->isDeleted())
            d->bury(r);
        else
            r->m_state = Record::State::stored;
    }
    // Comes before the burying below, since a record changed and then deleted can be in both
    // lists.
    for (Record *r : d->updated)
        r->m_pendingUpdate = false;
    for (Record *r : d->deleted)
        d->bury(r);
    d->inserted.clear();
    d->updated.clear();
    d->deleted.clear();
    d->linkChanges.clear();
    d->lastSaveError.reset();
    // Emitted last, so a slot that changes records or saves again finds the lists already empty.
    emit didSave(saved);
    return true;
}

std::optional<StoreError> Context::lastSaveError() const
{
    return d->lastSaveError;
}

// Only one write runs at a time: a call during a write blocks until that one has ended, which
// saveSoon() avoids.
void Context::saveAside()
{
    finishWriting();
    if (!hasChanges()) {
        d->lastSaveError.reset();
        return;
    }
    d->writeAfter = false;
    d->writing = std::make_unique<Private::AsideWrite>(*d, ++d->writes);
    // Taken in once it ends, unless a save took it in first; then the write
    // saveSoon() asked for meanwhile.
    whenFinished(this, d->writing->future(), [this, serial = d->writes](QFuture<void>) {
        // If save() took in write 1 and write 2 has started since, the callback of write 1 sees
        // serial 2 and leaves it alone.
        if (d->writing && d->writing->serial() == serial)
            finishWriting();
        if (!d->writing && std::exchange(d->writeAfter, false))
            saveAside();
    });
}

// Never waits for a write. However many calls arrive during one, they collapse into a single flag
// and one following write.
void Context::saveSoon()
{
    if (d->writing)
        d->writeAfter = true;
    else
        saveAside();
}

bool Context::isWriting() const
{
    return d->writing != nullptr;
}

void Context::finishWriting()
{
    if (!d->writing)
        return;
    d->writing->wait();
    // Moved out before the signals below, so isWriting() is already false in their slots and a
    // save started there does not take in the same write twice.
    const std::unique_ptr<Private::AsideWrite> writing = std::move(d->writing);
    const auto outcome = writing->finish(*d);
    if (const auto *saved = std::get_if<ChangeSet>(&outcome)) {
        d->lastSaveError.reset();
        emit didSave(*saved);
        return;
    }
    const StoreError &error = std::get<StoreError>(outcome);
    qWarning("[Store] Save failed and was rolled back; the changes stay pending: %s", qPrintable(error.detail()));
    d->lastSaveError = error;
    emit saveFailed(error);
}

} // namespace scrivet::store
