#pragma once

// The context's bookkeeping, shared by the units that make up the context:
// the connection, the identity map with the prepared statements of each
// record type, the pending changes, the relationship lists read so far and
// the write of saveAside() under way (store/AsideWrite_p.h).

#include "store/Context.h"
#include "store/Statement.h"
#include "store/TableSql_p.h"
#include "store/WalCheckpointer_p.h"

#include <QHash>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace scrivet::store {

struct Context::Private {
    class AsideWrite;

    struct UuidHash {
        size_t operator()(const QUuid &id) const noexcept { return qHash(id); }
    };

    struct ListKey {
        Record *owner;
        const ToOneDescriptor *inverse;
        friend bool operator==(const ListKey &, const ListKey &) = default;
        friend size_t qHash(const ListKey &key, size_t seed = 0) { return qHashMulti(seed, key.owner, key.inverse); }
    };

    struct JoinKey {
        Record *record;
        const JoinRelation *relation;
        friend bool operator==(const JoinKey &, const JoinKey &) = default;
        friend size_t qHash(const JoinKey &key, size_t seed = 0) { return qHashMulti(seed, key.record, key.relation); }
    };

    struct LinkChange {
        const JoinRelation *relation;
        QUuid left;
        QUuid right;
        bool linked;
    };

    // The prepared statements and live objects of one record type.
    struct Table {
        const Entity *entity = nullptr;
        std::unordered_map<QUuid, std::unique_ptr<Record>, UuidHash> objects;
        Statement insert;
        Statement update;
        Statement remove;
        Statement selectById;
        // The SQL of the writes, prepared afresh for a write on a worker.
        detail::TableStatements sql;
        std::unordered_map<const ToOneDescriptor *, Statement> selectByOwner;
        // Prepared on first use: whether any row points at one owner.
        std::unordered_map<const ToOneDescriptor *, Statement> anyByOwner;
    };

    struct Join {
        Statement insert;
        Statement remove;
        QString insertSql;
        QString removeSql;
        Statement selectRight; // rights of one left
        Statement selectLeft; // lefts of one right
    };

    sqlite3 *db = nullptr;
    QString path;
    std::set<const Entity *> created;
    // The fills of columns added at this open (FieldDescriptor::fillWhenAdded).
    QStringList owedFills;
    // For each record type, the to-ones of every type that point at it, and
    // the join relations it takes part in.
    std::unordered_map<const Entity *, std::vector<std::pair<const Entity *, const ToOneDescriptor *>>> incoming;
    std::unordered_map<const Entity *, std::vector<const JoinRelation *>> joinsOf;
    std::unordered_map<const Entity *, Table> tables;
    std::unordered_map<const JoinRelation *, Join> joins;
    std::vector<Record *> inserted;
    std::vector<Record *> updated;
    std::vector<Record *> deleted;
    std::vector<LinkChange> linkChanges;
    QHash<ListKey, QList<Record *>> lists;
    QHash<JoinKey, QList<Record *>> joinLists;
    ChangeSet pendingNotification;
    bool notificationScheduled = false;
    std::vector<std::unique_ptr<Record>> graveyard;
    std::optional<StoreError> lastSaveError;
    // Per record type, raised by every insertion, change and deletion in memory.
    std::unordered_map<const Entity *, quint64> changeStamps;
    // Copies the log into the file off the main thread; none when SQLite does
    // it at the end of a commit.
    std::unique_ptr<scrivet::detail::WalCheckpointer> checkpointer;
    // A write of saveAside() under way, and how many have started.
    std::unique_ptr<AsideWrite> writing;
    quint64 writes = 0;
    // Whether saveSoon() asked for a write aside to follow the one under way.
    bool writeAfter = false;

    Private();
    ~Private();

    // The records whose values in memory decide over their rows: those
    // inserted or changed since the last save, and those a write under way
    // holds, which may not be in the file yet.
    std::vector<const std::vector<Record *> *> unwritten() const;
    bool hasPendingChanges(const Entity &entity) const;
    void noteChange(const Entity &entity, const QUuid &id, ChangeKind kind);
    // Drops a deleted record, or an inserted one deleted again, from the
    // identity map once nothing will write its row.
    void bury(Record *record);

    Statement prepare(const QString &sql);
    // Creates the table once per context, after the tables its foreign keys
    // name (SQLite refuses to prepare writes against a missing parent).
    void createTable(const Entity &entity);
    // A table written by an earlier declaration of the type gains the columns
    // declared since, with their defaults.
    void addMissingColumns(const Entity &entity);
    void createJoin(const JoinRelation &relation);
    const std::vector<std::pair<const Entity *, const ToOneDescriptor *>> &pointingAt(const Entity &target);
    const std::vector<const JoinRelation *> &joinsOfEntity(const Entity &entity);
    Table &table(const Entity &entity);
    // Reads the current row of a SELECT of detail::columnList into the identity map.
    // A record already in memory keeps its in-memory values.
    Record *materialize(Context *context, Table &table, const Statement &s);
    Join &join(const JoinRelation &relation);
};

} // namespace scrivet::store
