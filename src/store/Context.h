#pragma once

// The store: SQLite tables behind an in-memory graph of records.
//
// HOW TO DECLARE A RECORD TYPE (model/project/Paragraph.h and .cpp are a short
// complete example; model/project/Project.h a long one):
//
//   // Paragraph.h
//   #include "model/project/Project.h"
//   #include "store/Context.h"
//   class Paragraph final : public store::Record {
//       SCRIVET_RECORD(Paragraph)
//   public:
//       Paragraph();                        // "as read from the store": schema defaults
//       Paragraph(QString content, qint64 orderIndex, const Clock &clock);  // creation
//
//       store::Field<QString> content{this};                  // plain field
//       store::Field<qint64> orderIndex{this};
//       store::Field<QDateTime> createdAt{this};              // REAL seconds since 2001
//       store::Field<std::optional<QUuid>> promptID{this};    // plain UUID reference, no foreign key
//       store::Field<std::optional<QString>> originRaw{this}; // raw string, stored as written
//       store::Field<bool> notInMyVoice{this, false};         // default, see schemaDefault below
//       store::Field<std::optional<QByteArray>> ledgerJSON{this};  // JSON as bytes (BLOB)
//       store::Field<std::optional<QString>> checklistJSON{this};  // JSON as text
//       store::ToOne<Project> project{this};                  // owner (optional to-one)
//
//       std::optional<ParagraphOrigin> origin() const;        // typed views beside the raw field
//   };
//
//   // Paragraph.cpp
//   const store::Entity &Paragraph::staticEntity()
//   {
//       static const store::Entity entity = store::EntityBuilder<Paragraph>(QStringLiteral("Paragraph"))
//           .field("content", &Paragraph::content)
//           .field("orderIndex", &Paragraph::orderIndex)
//           .field("notInMyVoice", &Paragraph::notInMyVoice, store::schemaDefault)
//           ...                                               // every field, in declaration order
//           .ownedBy("project", &Paragraph::project)          // deleting the project deletes it
//           .build();
//       return entity;
//   }
//   SCRIVET_REGISTER_RECORD(Paragraph)
//
// - The table is named after the type and the columns after the fields. Field
//   types: QString, qint64, bool, double, QDateTime, QUuid, QByteArray, and
//   std::optional of each (a nullable column; absent is NULL).
// - `store::schemaDefault` makes the field's initial value (what the default
//   constructor leaves in it) the column's SQL default, so rows written
//   without that column read it. Give every field its schema default in its
//   member initialiser and mark those that the record's schema declares.
// - Raw-string fields (`...Raw`) are plain QString fields with no check: an
//   unknown value is stored and read back as written.
// - An owned record declares `.ownedBy("project", &T::project)`: the column
//   is a foreign key to Project(id) with ON DELETE CASCADE, and deleting the
//   project in memory deletes the record too, with no more code anywhere.
//   Any owner works the same way (a Draft owning its readings:
//   `.ownedBy("draft", &CritiqueResult::draft)`). A to-one that must only be
//   cleared when its target goes: `.toOne("x", &T::x, store::DeleteRule::nullify)`.
// - The owner's to-many list is ONE line in the owner's header, naming the
//   inverse to-one; the `class` keyword declares the type, so no include is
//   needed there:
//       store::ToMany<class Paragraph> paragraphs{this, "project"};
//   Read it with `project->paragraphs()` (include the child's header where
//   you do). Stored order is insertion order; the list loads on first read.
// - Records of a prompt carry `promptID` as a plain UUID field: the store
//   neither follows nor clears it.
//
// USING A CONTEXT:
//   auto context = store::Context::open(path, &error);
//   auto *p = context->insert(std::make_unique<Project>(...));
//   auto *para = context->insert(std::make_unique<Paragraph>(...));
//   para->project.set(p);             // p->paragraphs() now holds it
//   para->content.set(u"New text"_s);
//   context->remove(p);               // and everything p owns
//   context->save();                  // one transaction; false and saveFailed() on failure
//   context->fetch<Project>({{store::isNull("deletedAt")}, {store::descending("updatedAt")}});

#include "store/ChangeSet.h"
#include "store/Entity.h"
#include "store/Fetch.h"
#include "store/PendingRecords.h"
#include "store/Record.h"
#include "store/StoreError.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

namespace scrivet::store {

struct OpenOptions {
    // How long a save waits for another connection's lock before it fails:
    // short, as saves run on the main thread and a failed save is kept and
    // tried again.
    int busyTimeoutMs = 10;
    // How long opening the store waits for another connection's lock.
    int openBusyTimeoutMs = 5000;
    // Whether a failure to open is logged here; a caller that logs its own
    // turns it off.
    bool logsFailure = true;
};

// The one main-thread context of a store file: an identity map (one object per
// stored record), change tracking, and saves of everything pending in one
// transaction. Relationship lists are read from the file on first use.
class Context final : public QObject {
    Q_OBJECT

public:
    // Opens (or creates) the store file and its tables for every registered
    // record type. Gives null, with `error` filled, when the file cannot be
    // opened or its tables cannot be made.
    static std::unique_ptr<Context> open(const QString &path, StoreError *error = nullptr, OpenOptions options = {});
    ~Context() override;

    const QString &path() const;

    // Takes ownership of a detached record. A record without an id gets a
    // fresh one. Its to-ones must point at live records of this store,
    // inserted first: a link to any other record is dropped with a log line,
    // and a record whose owner is deleted is deleted with it.
    template <typename T>
    T *insert(std::unique_ptr<T> record)
    {
        T *raw = record.get();
        insertRecord(std::unique_ptr<Record>(record.release()));
        return raw;
    }

    // Deletes a record, the records it owns (cascade) and its links; records
    // that only point at it lose the pointer (nullify).
    void remove(Record *record);

    // The record with that id, read from the file if it is not in memory;
    // null when there is none or it was deleted.
    template <typename T>
    T *object(const QUuid &id)
    {
        return static_cast<T *>(objectWithId(T::staticEntity(), id));
    }

    // Records of one type that meet the request, pending changes included.
    template <typename T>
    QList<T *> fetch(const FetchRequest &request = {})
    {
        const QList<Record *> found = fetchRecords(T::staticEntity(), request);
        QList<T *> typed;
        typed.reserve(found.size());
        for (Record *r : found)
            typed.append(static_cast<T *>(r));
        return typed;
    }

    // The same, or none when the file could not be read: a failed fetch is
    // told apart from one that found nothing.
    template <typename T>
    std::optional<QList<T *>> tryFetch(const FetchRequest &request = {})
    {
        bool failed = false;
        const QList<Record *> found = fetchRecords(T::staticEntity(), request, &failed);
        if (failed)
            return std::nullopt;
        QList<T *> typed;
        typed.reserve(found.size());
        for (Record *r : found)
            typed.append(static_cast<T *>(r));
        return typed;
    }

    // A number that grows with every insertion, change and deletion of a
    // record of that type in memory, so a value computed from such records
    // can be kept until it moves.
    quint64 changeStamp(const Entity &entity) const;

    // Changes not yet written, a write under way (saveAside()) included.
    bool hasChanges() const;
    // The live records inserted or changed since the last save, those a
    // write under way holds included.
    QList<Record *> unsavedRecords() const;

    // How long a save waits for another connection's lock from now on.
    void setBusyTimeout(std::chrono::milliseconds wait);

    // Writes every pending insertion, change, link and deletion in one
    // transaction. On failure nothing is written, the changes stay pending,
    // the failure is logged and saveFailed() is emitted.
    // A write under way (saveAside()) is waited for first.
    bool save();
    std::optional<StoreError> lastSaveError() const;

    // Writes every pending change as save() does, in one transaction, but the
    // statements run on a worker: only binding their values (copied for
    // SQLite) is left to the calling thread. The records count as saved at
    // once and read as they are in memory meanwhile; didSave() comes once the
    // transaction is committed. On failure nothing is written, the changes
    // are pending again, ahead of any made since, and saveFailed() is
    // emitted. One write runs at a time: a write still under way is waited
    // for first, and so it is by save() and by the context's end, so a later
    // write of the same records never overtakes it.
    void saveAside();
    // Writes every pending change aside (saveAside()) without waiting for a
    // write under way: with one under way, the write follows it once its
    // outcome is taken in (by the event loop, or by a save, which writes the
    // changes itself). Meanwhile the changes are pending as usual.
    void saveSoon();
    // True while a write of saveAside() is under way.
    bool isWriting() const;
    // Waits for a write under way and takes in its outcome (didSave() or
    // saveFailed()); nothing when none is under way.
    void finishWriting();

    // Copies of every change not yet written, a write under way included:
    // the records inserted, whole, and those changed, with the columns whose
    // value differs from the file's row (whole when it cannot be read, and
    // those the write under way holds, which it writes whole), for which
    // `keep` holds (every one without it); the records deleted for which it
    // holds; every link made or undone. Waits for nothing.
    PendingRecords pendingRecords(const std::function<bool(const Record &)> &keep = {}) const;

    // What restorePending() did.
    struct Restored {
        // The records it made again or changed.
        QList<Record *> changed;
        // Whether it deleted a record.
        bool deleted = false;
        // What it could not bring back: a record whose owner is gone, one
        // changed here whose row is gone from the file since, a link to a
        // record that is gone.
        PendingRecords lost;
        // What it could not read: a record, a deletion or a link of a type
        // no longer known, a record without an id, or one whose owner is
        // neither an id nor none.
        PendingRecords unreadable;
    };
    // Brings changes kept by pendingRecords() back as pending changes, which
    // the next save writes in one transaction. The kept values win over the
    // file's for the columns kept; a record inserted there is made again
    // where the file has none and written over where it has one (as an
    // earlier restore left it), so bringing back the same changes twice
    // changes nothing the second time. Deletions of records that are gone
    // are done already.
    Restored restorePending(const PendingRecords &pending);

    // Emits objectsChanged() now for the changes gathered since the last
    // emission (otherwise it is emitted once control returns to the event loop).
    void processPendingChanges();

    // Keeps a copy of stored bytes that no longer decode in the folder
    // "Undecodable" beside the store file, logs it, and gives the copy's path
    // (empty when it could not be written).
    QString preserveUndecodable(const QString &label, const QByteArray &bytes);

    // Used by the relationship members of store/Record.h.
    Record *objectWithId(const Entity &entity, const QUuid &id);
    QList<Record *> children(Record &owner, const Entity &child, const ToOneDescriptor &inverse);
    // Whether `children` would find any, asking the file for one row instead
    // of reading them all where the file alone can tell.
    bool hasChildren(Record &owner, const Entity &child, const ToOneDescriptor &inverse);
    QList<Record *> linked(Record &record, const JoinRelation &relation);
    void setLinked(Record &record, Record &other, const JoinRelation &relation, bool linked);
    void toOneChanged(Record &record, ToOneLink &link, Record *oldTarget, Record *newTarget);
    void recordChanged(Record &record);

signals:
    // Records inserted, changed or deleted in memory, gathered and emitted once
    // per turn of the event loop.
    void objectsChanged(const scrivet::store::ChangeSet &changes);
    // What a successful save wrote.
    void didSave(const scrivet::store::ChangeSet &changes);
    void saveFailed(const scrivet::store::StoreError &error);

private:
    struct Private;
    explicit Context(std::unique_ptr<Private> d);
    void insertRecord(std::unique_ptr<Record> record);
    QList<Record *> fetchRecords(const Entity &entity, const FetchRequest &request, bool *failed = nullptr);
    void scheduleNotification();
    void keepChangedColumns(PendingRecords::Row &row, const Record &record) const;
    static void adopt(Context *context, Record &record, const QUuid &id);

    std::unique_ptr<Private> d;
};

} // namespace scrivet::store
