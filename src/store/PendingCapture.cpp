// The context's changes not yet written, copied as plain values that
// outlive it (`Context::pendingRecords`).

#include "store/AsideWrite_p.h"
#include "store/Context.h"
#include "store/Context_p.h"

#include <QSet>

namespace scrivet::store {

namespace {

PendingRecords::Row rowOf(const Record &record, bool inserted)
{
    const Entity &entity = record.entity();
    PendingRecords::Row row{entity.name(), record.id(), inserted, {}};
    for (const FieldDescriptor &f : entity.fields())
        row.columns.append({f.name, storedForm(f.type, f.value(record))});
    for (const ToOneDescriptor &r : entity.toOnes()) {
        const std::optional<QUuid> target = r.link(const_cast<Record &>(record)).targetId();
        row.columns.append({r.name, target ? QVariant(uuidText(*target)) : QVariant()});
    }
    return row;
}

// A column of a row read from the file in its stored form.
QVariant storedColumn(const Statement &s, int column, SqlType type)
{
    if (s.isNull(column))
        return {};
    switch (type) {
    case SqlType::text: return s.text(column);
    case SqlType::integer: return QVariant::fromValue(s.int64(column));
    case SqlType::real: return s.real(column);
    case SqlType::blob: return s.blob(column);
    }
    return {};
}

} // namespace

// Leaves out of a changed record's row the columns whose value the file
// holds already, so that bringing it back writes only what was changed
// here. The whole row when the file's row cannot be read.
void Context::keepChangedColumns(PendingRecords::Row &row, const Record &record) const
{
    Statement &s = d->table(record.entity()).selectById;
    try {
        Column<QUuid>::bind(s, 1, record.id());
        if (!s.step()) {
            s.reset();
            return;
        }
        QList<std::pair<QString, QVariant>> changed;
        int column = 1;
        const auto keepIfChanged = [&](SqlType type) {
            const auto &value = row.columns.at(column - 1);
            if (storedColumn(s, column, type) != value.second)
                changed.append(value);
            ++column;
        };
        for (const FieldDescriptor &f : record.entity().fields())
            keepIfChanged(f.type);
        for (qsizetype i = 0; i < qsizetype(record.entity().toOnes().size()); ++i)
            keepIfChanged(SqlType::text);
        s.reset();
        row.columns = std::move(changed);
    } catch (const SqliteError &e) {
        s.reset();
        qWarning("[Store] Could not read a %s to compare: %s", qPrintable(record.entity().name()),
                 qPrintable(e.detail()));
    }
}

PendingRecords Context::pendingRecords(const std::function<bool(const Record &)> &keep) const
{
    const auto kept = [&keep](const Record &record) { return !keep || keep(record); };
    PendingRecords records;
    QSet<const Record *> seen;
    std::vector<const std::vector<Record *> *> changed{&d->inserted, &d->updated};
    std::vector<const std::vector<Record *> *> deleted{&d->deleted};
    std::vector<const std::vector<Private::LinkChange> *> links{&d->linkChanges};
    if (d->writing) {
        // A write under way came first.
        changed.insert(changed.begin(), {&d->writing->inserted(), &d->writing->updated()});
        deleted.insert(deleted.begin(), &d->writing->deleted());
        links.insert(links.begin(), &d->writing->linkChanges());
    }
    // Records inserted come before those changed, so that a record's owner
    // is there before it whatever order they were made in.
    for (bool insertedPass : {true, false}) {
        for (const std::vector<Record *> *list : changed) {
            for (const Record *record : *list) {
                const bool inserted = list == &d->inserted || (d->writing && list == &d->writing->inserted());
                if (inserted != insertedPass || record->isDeleted() || seen.contains(record) || !kept(*record))
                    continue;
                seen.insert(record);
                PendingRecords::Row row = rowOf(*record, inserted);
                // The write under way writes its records whole, and the
                // file's row may hold its values before they are committed.
                if (!inserted && !(d->writing && list == &d->writing->updated()))
                    keepChangedColumns(row, *record);
                records.rows.append(std::move(row));
            }
        }
    }
    for (const std::vector<Record *> *list : deleted) {
        for (const Record *record : *list) {
            if (kept(*record))
                records.deletions.append({record->entity().name(), record->id()});
        }
    }
    for (const std::vector<Private::LinkChange> *list : links) {
        for (const Private::LinkChange &change : *list)
            records.links.append({change.relation->table, change.left, change.right, change.linked});
    }
    return records;
}

} // namespace scrivet::store
