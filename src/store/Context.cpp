/*
 * Holds one object per stored row for each record type and answers reads by laying unwritten
 * changes in memory over what SQLite returns. Opening creates missing tables and columns in one
 * transaction and prepares the statements that later reads reuse. Rows become objects in
 * materialize(), which fills the identity map; insertions, edits, links and deletions are queued
 * beside it and folded into lists already read. A list not yet read is built on demand from the
 * file and the queues, so a change has to update both its queue and any cached list. Each change
 * also bumps a per-type stamp and joins a change set that is emitted once control returns to the
 * event loop.
 */
#include "store/Context.h"

#include "store/AsideWrite_p.h"
#include "store/Context_p.h"
#include "store/FetchPlan_p.h"
#include "store/Schema.h"

#include <QMetaObject>
#include <QSet>
#include <algorithm>
#include <sqlite3.h>
#include <utility>

namespace scrivet::store {

Context::Private::Private() = default;

Context::Private::~Private()
{
    // The write under way and the checkpointer use the connection, and the tables and joins hold
    // statements prepared on it, so they go first. With statements left over, sqlite3_close_v2()
    // would keep the connection open until the last was finalized. It accepts a null handle, as
    // when opening ran out of memory.
    writing.reset();
    checkpointer.reset();
    joins.clear();
    tables.clear();
    sqlite3_close_v2(db);
}

// Gives pointers to the live lists, not copies, so use them before anything is queued or the write
// under way ends. Records removed before their first save can still be in the inserted list; check
// isDeleted() where that matters.
std::vector<const std::vector<Record *> *> Context::Private::unwritten() const
{
    std::vector<const std::vector<Record *> *> lists{&updated, &inserted};
    if (writing) {
        lists.push_back(&writing->updated());
        lists.push_back(&writing->inserted());
    }
    return lists;
}

bool Context::Private::hasPendingChanges(const Entity &entity) const
{
    if (writing && writing->holds(entity))
        return true;
    // Entities are compared by address, so there must be one Entity object per record type.
    const auto ofEntity = [&](const Record *r) { return &r->entity() == &entity; };
    return std::ranges::any_of(inserted, ofEntity) || std::ranges::any_of(updated, ofEntity) ||
        std::ranges::any_of(deleted, ofEntity);
}

void Context::Private::noteChange(const Entity &entity, const QUuid &id, ChangeKind kind)
{
    // A missing entry starts at zero, so the first change of a type makes its stamp 1;
    // changeStamp() gives 0 until then.
    ++changeStamps[&entity];
    pendingNotification.add(entity, id, kind);
}

// Moves the record out of the identity map but keeps it alive in the graveyard, so raw pointers
// held elsewhere stay valid. The pointer comparison protects another record that has since taken
// the same id.
void Context::Private::bury(Record *record)
{
    auto &objects = table(record->entity()).objects;
    auto it = objects.find(record->m_id);
    if (it != objects.end() && it->second.get() == record) {
        graveyard.push_back(std::move(it->second));
        objects.erase(it);
    }
}

// Throws with the SQL text in the message when the statement does not compile, so callers need no
// validity check but must expect SqliteError.
Statement Context::Private::prepare(const QString &sql)
{
    Statement s(db, sql);
    if (!s.isValid())
        throw SqliteError(SQLITE_ERROR, s.prepareError() + QStringLiteral(" (") + sql + u')');
    return s;
}

void Context::Private::createTable(const Entity &entity)
{
    // The type is marked before its targets are visited, which ends the recursion when types point
    // at each other or at themselves: for A to B to A, the second visit to A returns here.
    if (!created.insert(&entity).second)
        return;
    for (const ToOneDescriptor &r : entity.toOnes())
        createTable(r.target());
    const QStringList statements = detail::createTableStatements(entity);
    execute(db, statements.first());
    // Columns come before indexes, since an index may name a column that an older file still
    // lacks.
    addMissingColumns(entity);
    for (const QString &index : statements.mid(1))
        execute(db, index);
}

void Context::Private::addMissingColumns(const Entity &entity)
{
    QSet<QString> existing;
    Statement info = prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    info.bindText(1, entity.name());
    while (info.step())
        existing.insert(info.text(0));
    for (const FieldDescriptor &f : entity.fields()) {
        if (existing.contains(f.name))
            continue;
        execute(db, detail::addColumnStatement(entity, detail::columnDefinition(f)));
        // `existing` holds the columns found before any were added, so a fill is owed only if its
        // companion column was already in the file. With "a" present and "b" filled beside it, the
        // fill is queued; if both are new, it is not. The fills wait until open() has made the
        // tables and joins.
        if (f.fillWhenAdded && existing.contains(f.fillWhenAdded->beside))
            owedFills.append(f.fillWhenAdded->statement);
    }
    for (const ToOneDescriptor &r : entity.toOnes()) {
        if (!existing.contains(r.name))
            execute(db, detail::addColumnStatement(entity, detail::columnDefinition(r)));
    }
}

void Context::Private::createJoin(const JoinRelation &relation)
{
    // The tables of both sides come first, as the join builds on them; createTable() returns at
    // once for one already made.
    createTable(relation.left());
    createTable(relation.right());
    for (const QString &statement : detail::createJoinStatements(relation))
        execute(db, statement);
}

// Lists the to-ones that lead to `target`, one entry per to-one, so a type with two of them to the
// same target appears twice. The answer is computed once and kept. Types outside the registry are
// found through `created`.
const std::vector<std::pair<const Entity *, const ToOneDescriptor *>> &
Context::Private::pointingAt(const Entity &target)
{
    auto it = incoming.find(&target);
    if (it != incoming.end())
        return it->second;
    std::vector<std::pair<const Entity *, const ToOneDescriptor *>> found;
    std::vector<const Entity *> entities = registeredEntities();
    for (const Entity *e : created) {
        if (std::find(entities.begin(), entities.end(), e) == entities.end())
            entities.push_back(e);
    }
    for (const Entity *e : entities) {
        for (const ToOneDescriptor &desc : e->toOnes()) {
            if (&desc.target() == &target)
                found.emplace_back(e, &desc);
        }
    }
    return incoming.emplace(&target, std::move(found)).first->second;
}

const std::vector<const JoinRelation *> &Context::Private::joinsOfEntity(const Entity &entity)
{
    auto it = joinsOf.find(&entity);
    if (it != joinsOf.end())
        return it->second;
    std::vector<const JoinRelation *> found;
    for (const JoinRelation *relation : registeredJoins()) {
        // One test covers both sides, so a relation that joins a type to itself is listed once.
        if (&relation->left() == &entity || &relation->right() == &entity)
            found.push_back(relation);
    }
    return joinsOf.emplace(&entity, std::move(found)).first->second;
}

Context::Private::Table &Context::Private::table(const Entity &entity)
{
    auto it = tables.find(&entity);
    if (it != tables.end())
        return it->second;
    // The table and its columns must exist before statements that name them can be prepared. The
    // entry goes into the map last, so a failed prepare leaves no half-filled Table behind.
    createTable(entity);
    const detail::TableStatements sql = detail::tableStatements(entity);
    Table t;
    t.entity = &entity;
    t.sql = sql;
    t.insert = prepare(sql.insert);
    // A type may have no update statement; `update` then stays a default Statement.
    if (!sql.update.isEmpty())
        t.update = prepare(sql.update);
    t.remove = prepare(sql.remove);
    t.selectById = prepare(sql.selectById);
    for (const ToOneDescriptor &r : entity.toOnes())
        t.selectByOwner.emplace(&r, prepare(detail::selectByToOneStatement(entity, r)));
    return tables.emplace(&entity, std::move(t)).first->second;
}

Record *Context::Private::materialize(Context *context, Table &table, const Statement &s)
{
    const QUuid id = Column<QUuid>::read(s, 0);
    auto it = table.objects.find(id);
    // The object in memory wins and the row's values are ignored, so reading a row again never
    // overwrites unsaved edits. The result may be a record already deleted in memory, which
    // callers have to filter out.
    if (it != table.objects.end())
        return it->second.get();
    std::unique_ptr<Record> record = table.entity->make();
    // Columns are read by position: the id at 0, then the fields, then the to-ones, in the
    // entity's order. With two fields and one to-one, the fields are 1 and 2 and the to-one is 3.
    // A select whose rows come here must list its columns the same way.
    int column = 1;
    for (const FieldDescriptor &f : table.entity->fields())
        f.load(s, column++, *record);
    for (const ToOneDescriptor &r : table.entity->toOnes()) {
        r.link(*record).loadTargetId(s.isNull(column) ? std::nullopt : std::optional(Column<QUuid>::read(s, column)));
        ++column;
    }
    Record *raw = record.get();
    Context::adopt(context, *raw, id);
    table.objects.emplace(id, std::move(record));
    return raw;
}

Context::Private::Join &Context::Private::join(const JoinRelation &relation)
{
    auto it = joins.find(&relation);
    if (it != joins.end())
        return it->second;
    // As in table(), the join is created before its statements are prepared, and is stored only
    // when they have all succeeded.
    createJoin(relation);
    const detail::JoinStatements sql = detail::joinStatements(relation);
    Join j;
    j.insert = prepare(sql.insert);
    j.remove = prepare(sql.remove);
    j.insertSql = sql.insert;
    j.removeSql = sql.remove;
    j.selectRight = prepare(sql.selectRight);
    j.selectLeft = prepare(sql.selectLeft);
    return joins.emplace(&relation, std::move(j)).first->second;
}

Context::Context(std::unique_ptr<Private> d) : d(std::move(d))
{
}

Context::~Context()
{
    // A write under way ends before the connection closes.
    bool writeFailed = false;
    if (d->writing) {
        writeFailed = d->writing->wait().has_value();
        // The finished write is dropped before hasChanges() is asked, because its presence alone
        // counts as a change. Its failure is carried in `writeFailed`. Changes not handed to a
        // write are not saved here, only reported.
        d->writing.reset();
    }
    if (writeFailed || hasChanges())
        qWarning("[Store] The store at %s closed with changes that were never saved.", qPrintable(d->path));
}

std::unique_ptr<Context> Context::open(const QString &path, StoreError *error, OpenOptions options)
{
    auto d = std::make_unique<Private>();
    d->path = path;
    // Returning from a failure destroys `d`, whose destructor closes the connection. SQLite can
    // hand out a handle even when opening fails, and it has to be closed too.
    const auto fail = [&](const SqliteError &failure) -> std::unique_ptr<Context> {
        if (options.logsFailure)
            qWarning("[Store] Could not open the store at %s: %s", qPrintable(path), qPrintable(failure.detail()));
        if (error)
            *error = StoreError(StoreError::Kind::openFailed, failure.detail(), StoreError::causeOf(failure));
        return nullptr;
    };
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &d->db,
                                   // Serialized: a write of saveAside() runs on a worker
                                   // while the main thread reads.
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // The handle is null only when SQLite could not allocate it, and then there is no connection
    // to ask for a message.
    if (rc != SQLITE_OK)
        return fail(d->db ? SqliteError(rc, QString::fromUtf8(sqlite3_errmsg(d->db)), sqlite3_system_errno(d->db))
                          : SqliteError(rc, QStringLiteral("out of memory")));
    sqlite3_extended_result_codes(d->db, 1);
    sqlite3_busy_timeout(d->db, options.openBusyTimeoutMs);
    try {
        execute(d->db, QStringLiteral("PRAGMA foreign_keys = ON"));
        execute(d->db, QStringLiteral("PRAGMA journal_mode = WAL"));
        execute(d->db, QStringLiteral("PRAGMA synchronous = FULL"));
        // Takes the write lock at the start, so two connections opening the same file set up its
        // tables one after the other. A deferred transaction could read first and then fail to
        // become a writer.
        execute(d->db, QStringLiteral("BEGIN IMMEDIATE"));
        try {
            writeSchemaMetadata(d->db, [&] {
                const std::vector<const Entity *> entities = registeredEntities();
                // The passes are separate on purpose: first the tables, then the statements on
                // them, then the joins, and last the fills, which may read columns added by any
                // earlier step.
                for (const Entity *entity : entities)
                    d->createTable(*entity);
                for (const Entity *entity : entities)
                    d->table(*entity);
                for (const JoinRelation *relation : registeredJoins())
                    d->join(*relation);
                for (const QString &fill : std::as_const(d->owedFills))
                    execute(d->db, fill);
            });
            execute(d->db, QStringLiteral("COMMIT"));
        } catch (const SqliteError &) {
            // Called directly, with its result ignored, so a failing rollback cannot replace the
            // error being rethrown.
            sqlite3_exec(d->db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    } catch (const SqliteError &e) {
        return fail(e);
    }
    // The long wait was for opening alone; from here on a lock is waited for only as long as a
    // save may take.
    sqlite3_busy_timeout(d->db, options.busyTimeoutMs);
    d->checkpointer = scrivet::detail::WalCheckpointer::attach(d->db, path);
    return std::unique_ptr<Context>(new Context(std::move(d)));
}

const QString &Context::path() const
{
    return d->path;
}

void Context::insertRecord(std::unique_ptr<Record> record)
{
    if (record->m_id.isNull())
        record->m_id = QUuid::createUuid();
    Private::Table &table = d->table(record->entity());
    // The identity map also holds deleted records until they are buried, so an id can count as
    // taken after remove().
    if (table.objects.count(record->m_id)) {
        qWarning("[Store] A %s with the id %s is already in the store; the copy was not inserted.",
                 qPrintable(record->entity().name()), qPrintable(record->m_id.toString()));
        // The refused copy is kept alive because insert() still returns its raw pointer to the
        // caller. It has no context, so it is not part of the store.
        d->graveyard.push_back(std::move(record));
        return;
    }
    Record *r = record.get();
    r->m_context = this;
    r->m_state = Record::State::inserted;
    table.objects.emplace(r->m_id, std::move(record));
    d->inserted.push_back(r);
    d->noteChange(r->entity(), r->m_id, ChangeKind::inserted);
    bool ownerDeleted = false;
    for (const ToOneDescriptor &desc : r->entity().toOnes()) {
        ToOneLink &link = desc.link(*r);
        Record *target = link.loadedTarget();
        if (!target)
            continue;
        if (target->m_context != this || target->isDeleted()) {
            // A row cannot point at a record the file will never hold.
            qWarning("[Store] A %s was inserted pointing at a %s that is %s; the link was dropped.",
                     qPrintable(r->entity().name()), qPrintable(desc.target().name()),
                     target->m_context == this ? "deleted" : "not in the store");
            ownerDeleted = ownerDeleted || (target->m_context == this && desc.whenTargetDeleted == DeleteRule::cascade);
            link.m_target = nullptr;
            continue;
        }
        // Only lists already read need the record added; one read later finds it through
        // unwritten().
        auto list = d->lists.find(Private::ListKey{target, &desc});
        if (list != d->lists.end())
            list->append(r);
    }
    // Inserted under an owner that is gone: it goes as the owner's deletion
    // would have taken it.
    if (ownerDeleted)
        remove(r);
    scheduleNotification();
}

void Context::recordChanged(Record &record)
{
    if (record.m_state == Record::State::deleted)
        return;
    // The flag keeps a stored record from being queued twice, however many fields change. An
    // inserted record is already queued, so it is not added here, but listeners hear of its change
    // either way.
    if (record.m_state == Record::State::stored && !record.m_pendingUpdate) {
        record.m_pendingUpdate = true;
        d->updated.push_back(&record);
    }
    d->noteChange(record.entity(), record.m_id, ChangeKind::updated);
    scheduleNotification();
}

void Context::toOneChanged(Record &record, ToOneLink &link, Record *oldTarget, Record *newTarget)
{
    for (const ToOneDescriptor &desc : record.entity().toOnes()) {
        // The link is recognised by its address inside the record, which keeps two to-ones to the
        // same type apart. Lists not yet read are left alone, since children() will see the new
        // value when it builds them.
        if (&desc.link(record) != &link)
            continue;
        if (oldTarget) {
            auto list = d->lists.find(Private::ListKey{oldTarget, &desc});
            if (list != d->lists.end())
                list->removeOne(&record);
        }
        if (newTarget) {
            auto list = d->lists.find(Private::ListKey{newTarget, &desc});
            if (list != d->lists.end() && !list->contains(&record))
                list->append(&record);
        }
    }
}

void Context::adopt(Context *context, Record &record, const QUuid &id)
{
    record.m_id = id;
    record.m_context = context;
    record.m_state = Record::State::stored;
}

Record *Context::objectWithId(const Entity &entity, const QUuid &id)
{
    Private::Table &table = d->table(entity);
    auto it = table.objects.find(id);
    // A record deleted in memory gives null without asking the file, where its row may remain
    // until the save.
    if (it != table.objects.end())
        return it->second->isDeleted() ? nullptr : it->second.get();
    Statement &s = table.selectById;
    Record *found = nullptr;
    try {
        Column<QUuid>::bind(s, 1, id);
        if (s.step())
            found = d->materialize(this, table, s);
        // Resetting comes after materialize(), which still reads the current row, and is repeated
        // on failure. A statement left mid-read would keep its read transaction open and hold back
        // WAL checkpoints.
        s.reset();
    } catch (const SqliteError &e) {
        s.reset();
        qWarning("[Store] Could not read a %s: %s", qPrintable(entity.name()), qPrintable(e.detail()));
    }
    return found;
}

QList<Record *> Context::children(Record &owner, const Entity &child, const ToOneDescriptor &inverse)
{
    const Private::ListKey key{&owner, &inverse};
    auto cached = d->lists.constFind(key);
    if (cached != d->lists.constEnd())
        return *cached;
    QList<Record *> list;
    // The value in memory decides, not the row. If the file says a child belongs to A but it was
    // moved to B, the query for A still returns its row and this test drops it; for B, the child
    // is picked up from the changed records below.
    const auto pointsAtOwner = [&](Record *r) { return !r->isDeleted() && inverse.link(*r).targetId() == owner.m_id; };
    Private::Table &table = d->table(child);
    // A record being deleted still has its row until the save.
    if (owner.m_state == Record::State::stored || owner.m_state == Record::State::deleted) {
        // `inverse` must be one of the child entity's own to-ones, as at() throws for any other.
        Statement &s = table.selectByOwner.at(&inverse);
        try {
            Column<QUuid>::bind(s, 1, owner.m_id);
            while (s.step()) {
                Record *r = d->materialize(this, table, s);
                if (pointsAtOwner(r))
                    list.append(r);
            }
            s.reset();
        } catch (const SqliteError &e) {
            s.reset();
            qWarning("[Store] Could not read the %s of a %s: %s", qPrintable(child.name()),
                     qPrintable(owner.entity().name()), qPrintable(e.detail()));
        }
    }
    // A changed child can come both from the file and from the queue; the set keeps it from being
    // listed twice.
    QSet<Record *> present(list.begin(), list.end());
    for (const auto *pending : d->unwritten()) {
        for (Record *r : *pending) {
            if (&r->entity() == &child && pointsAtOwner(r) && !present.contains(r)) {
                list.append(r);
                present.insert(r);
            }
        }
    }
    d->lists.insert(key, list);
    return list;
}

bool Context::hasChildren(Record &owner, const Entity &child, const ToOneDescriptor &inverse)
{
    // Children read already, or waiting to be written, are counted in memory.
    if (d->lists.contains(Private::ListKey{&owner, &inverse}) || owner.m_state != Record::State::stored ||
        d->hasPendingChanges(child))
        return !children(owner, child, inverse).isEmpty();
    Private::Table &table = d->table(child);
    auto found = table.anyByOwner.find(&inverse);
    try {
        // The statement is prepared on first use. If that throws, `found` is still the end
        // iterator, which is why the handler checks it before resetting.
        if (found == table.anyByOwner.end())
            found = table.anyByOwner.emplace(&inverse, d->prepare(detail::anyByToOneStatement(child, inverse))).first;
        Statement &s = found->second;
        Column<QUuid>::bind(s, 1, owner.m_id);
        const bool any = s.step();
        s.reset();
        return any;
    } catch (const SqliteError &e) {
        if (found != table.anyByOwner.end())
            found->second.reset();
        qWarning("[Store] Could not look for the %s of a %s: %s", qPrintable(child.name()),
                 qPrintable(owner.entity().name()), qPrintable(e.detail()));
        return false;
    }
}

QList<Record *> Context::linked(Record &record, const JoinRelation &relation)
{
    const Private::JoinKey key{&record, &relation};
    auto cached = d->joinLists.constFind(key);
    if (cached != d->joinLists.constEnd())
        return *cached;
    const bool isLeft = &record.entity() == &relation.left();
    const Entity &otherEntity = isLeft ? relation.right() : relation.left();
    QList<QUuid> ids;
    if (record.m_state == Record::State::stored || record.m_state == Record::State::deleted) {
        Private::Join &join = d->join(relation);
        Statement &s = isLeft ? join.selectRight : join.selectLeft;
        try {
            Column<QUuid>::bind(s, 1, record.m_id);
            while (s.step())
                ids.append(Column<QUuid>::read(s, 0));
            s.reset();
        } catch (const SqliteError &e) {
            s.reset();
            qWarning("[Store] Could not read the links of a %s: %s", qPrintable(record.entity().name()),
                     qPrintable(e.detail()));
        }
    }
    // Replays link changes over the ids read from the file. Removing the id before appending it
    // prevents a double entry when the file already has the link, as it can once the write under
    // way has committed.
    const auto applyLinks = [&](const std::vector<Private::LinkChange> &changes) {
        for (const Private::LinkChange &change : changes) {
            if (change.relation != &relation || (isLeft ? change.left : change.right) != record.m_id)
                continue;
            const QUuid other = isLeft ? change.right : change.left;
            ids.removeAll(other);
            if (change.linked)
                ids.append(other);
        }
    };
    // The older changes of the write under way are applied first, so newer pending ones win. With
    // X in the file, Y linked by the write and X unlinked since, the ids go from X to X, Y and
    // then to Y.
    if (d->writing)
        applyLinks(d->writing->linkChanges());
    applyLinks(d->linkChanges);
    QList<Record *> list;
    for (const QUuid &id : ids) {
        // Ids whose record was deleted in memory, or is not found, give null and are left out.
        if (Record *other = objectWithId(otherEntity, id))
            list.append(other);
    }
    d->joinLists.insert(key, list);
    return list;
}

void Context::setLinked(Record &record, Record &other, const JoinRelation &relation, bool link)
{
    if (record.m_context != this || other.m_context != this || record.isDeleted() || other.isDeleted()) {
        qWarning("[Store] Only two live records of one store can be linked.");
        return;
    }
    // Asking for a link's present state makes a repeated call do nothing, with no queued change
    // and no notification. It also loads the list of `record`, so at least that side is in the
    // cache below.
    if (linked(record, relation).contains(&other) == link)
        return;
    const bool isLeft = &record.entity() == &relation.left();
    Record &left = isLeft ? record : other;
    Record &right = isLeft ? other : record;
    for (Record *side : {&left, &right}) {
        Record *counterpart = side == &left ? &right : &left;
        auto list = d->joinLists.find(Private::JoinKey{side, &relation});
        if (list == d->joinLists.end())
            continue;
        if (link)
            list->append(counterpart);
        else
            list->removeOne(counterpart);
    }
    // The ids are stored in the relation's left and right order, whichever side the caller started
    // from, because linked() tests them by side.
    d->linkChanges.push_back(Private::LinkChange{&relation, left.m_id, right.m_id, link});
    d->noteChange(left.entity(), left.m_id, ChangeKind::updated);
    d->noteChange(right.entity(), right.m_id, ChangeKind::updated);
    scheduleNotification();
}

void Context::remove(Record *record)
{
    if (!record || record->m_context != this || record->isDeleted())
        return;
    const Entity &entity = record->entity();
    const bool wasStored = record->m_state == Record::State::stored;
    // Marked deleted before anything is followed, so records that own each other in a circle stop
    // at the check at the top.
    record->m_state = Record::State::deleted;
    // A record that was never written has no row to delete; it stays in the inserted list, marked
    // deleted.
    if (wasStored)
        d->deleted.push_back(record);
    d->noteChange(entity, record->m_id, ChangeKind::deleted);

    // The records that point at this one: owned records go too, others let go.
    const auto pointers = d->pointingAt(entity);
    for (const auto &[other, desc] : pointers) {
        const QList<Record *> pointing = children(*record, *other, *desc);
        for (Record *r : pointing) {
            if (desc->whenTargetDeleted == DeleteRule::cascade)
                remove(r);
            else
                desc->link(*r).assign(entity, nullptr);
        }
        d->lists.remove(Private::ListKey{record, desc});
    }

    // Off the lists of the records it points at.
    for (const ToOneDescriptor &desc : entity.toOnes()) {
        const std::optional<QUuid> target = desc.link(*record).targetId();
        if (!target)
            continue;
        auto &objects = d->table(desc.target()).objects;
        // Only a target already in memory can have a cached list, so the target's row is not read
        // from the file.
        auto found = objects.find(*target);
        if (found == objects.end())
            continue;
        auto list = d->lists.find(Private::ListKey{found->second.get(), &desc});
        if (list != d->lists.end())
            list->removeOne(record);
    }

    // Unlinked from both sides of its many-to-many relationships; the join
    // rows go with the record.
    for (const JoinRelation *relation : d->joinsOfEntity(entity)) {
        // The whole cache is searched because the record can stand in the lists of any number of
        // others. Its own list is erased and it is taken out of the rest.
        for (auto it = d->joinLists.begin(); it != d->joinLists.end();) {
            if (it.key().relation == relation && it.key().record == record) {
                it = d->joinLists.erase(it);
            } else {
                if (it.key().relation == relation)
                    it->removeOne(record);
                ++it;
            }
        }
        // Pending link changes that name the record are dropped, so the next save does not try to
        // link a row that is going away.
        std::erase_if(d->linkChanges, [&](const Private::LinkChange &c) {
            return c.relation == relation && (c.left == record->m_id || c.right == record->m_id);
        });
    }
    scheduleNotification();
}

bool Context::hasChanges() const
{
    return d->writing || !d->inserted.empty() || !d->updated.empty() || !d->deleted.empty() || !d->linkChanges.empty();
}

QList<Record *> Context::unsavedRecords() const
{
    QList<Record *> records;
    std::vector<const std::vector<Record *> *> lists{&d->inserted, &d->updated};
    // The records of the write under way go first, so older changes come before those made since.
    if (d->writing)
        lists.insert(lists.begin(), {&d->writing->inserted(), &d->writing->updated()});
    for (const std::vector<Record *> *list : lists) {
        for (Record *record : *list) {
            if (!record->isDeleted())
                records.append(record);
        }
    }
    return records;
}

void Context::setBusyTimeout(std::chrono::milliseconds wait)
{
    // Replaces the wait set by open(). SQLite takes zero or less as no waiting at all, and the
    // count has to fit an int.
    sqlite3_busy_timeout(d->db, int(wait.count()));
}

QList<Record *> Context::fetchRecords(const Entity &entity, const FetchRequest &request, bool *failed)
{
    if (failed)
        *failed = false;
    const std::optional<detail::FetchPlan> plan = detail::FetchPlan::make(entity, request);
    if (!plan) {
        if (failed)
            *failed = true;
        return {};
    }
    Private::Table &table = d->table(entity);
    QList<Record *> candidates;
    try {
        // Without a pending change of the type, the file's values decide: when
        // it sorts as the plan does, it is asked for no more rows than wanted.
        const std::optional<QStringList> fileOrder = d->hasPendingChanges(entity) ? std::nullopt : plan->fileOrder();
        // A limit goes to SQLite only when the file can decide the order. Take a limit of 1 sorted
        // by title, with a and b in the file and a renamed to z in memory: a limited query would
        // return just the renamed record and miss b, which now comes first.
        Statement s(d->db,
                    detail::selectWhereStatement(entity, plan->clauses(), fileOrder.value_or(QStringList()),
                                                 fileOrder ? request.limit : std::nullopt),
                    false);
        if (!s.isValid())
            throw SqliteError(SQLITE_ERROR, s.prepareError());
        plan->bind(s);
        while (s.step())
            candidates.append(d->materialize(this, table, s));
    } catch (const SqliteError &e) {
        qWarning("[Store] Could not fetch %s records: %s", qPrintable(entity.name()), qPrintable(e.detail()));
        if (failed)
            *failed = true;
        // Rows read before the error are discarded, so a failed fetch does not pass for a short
        // result.
        return {};
    }

    // Pending changes decide: values in memory are checked again.
    QSet<Record *> present(candidates.begin(), candidates.end());
    // Adds records whose row is absent or does not match the request but whose values in memory
    // may.
    for (const auto *pending : d->unwritten()) {
        for (Record *r : *pending) {
            if (&r->entity() == &entity && !present.contains(r)) {
                candidates.append(r);
                present.insert(r);
            }
        }
    }
    return plan->apply(candidates);
}

quint64 Context::changeStamp(const Entity &entity) const
{
    const auto found = d->changeStamps.find(&entity);
    return found == d->changeStamps.end() ? 0 : found->second;
}

void Context::scheduleNotification()
{
    // The flag folds a burst of changes into one queued call. Qt drops that call if the context is
    // destroyed first.
    if (d->notificationScheduled)
        return;
    d->notificationScheduled = true;
    QMetaObject::invokeMethod(this, &Context::processPendingChanges, Qt::QueuedConnection);
}

void Context::processPendingChanges()
{
    d->notificationScheduled = false;
    // After a direct call, the one queued earlier still arrives and finds nothing to send.
    if (d->pendingNotification.isEmpty())
        return;
    // The set is taken out before the signal, so changes made by a listener gather in a fresh one
    // and are announced by a later call.
    const ChangeSet changes = std::exchange(d->pendingNotification, ChangeSet());
    emit objectsChanged(changes);
}

} // namespace scrivet::store
