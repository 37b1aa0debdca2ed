#include "startup/OlderThanTheStore_p.h"

#include "core/Uuid.h"
#include "store/Column.h"
#include "store/Context.h"
#include "store/Entity.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace scrivet::detail {

namespace {

// When the record was last changed, for a record that keeps that time.
std::optional<QDateTime> changedAt(store::Record &record)
{
    for (const store::FieldDescriptor &field : record.entity().fields()) {
        if (field.name == QLatin1String("updatedAt"))
            return field.value(record).toDateTime();
    }
    return std::nullopt;
}

// Whether the record holds the column's value, in its stored form.
bool holdsColumn(store::Record &record, const std::pair<QString, QVariant> &column)
{
    const store::Entity &entity = record.entity();
    if (const auto field = std::ranges::find(entity.fields(), column.first, &store::FieldDescriptor::name);
        field != entity.fields().end())
        return store::compareStoredForms(field->type, column.second,
                                         store::storedForm(field->type, field->value(record))) == 0;
    const auto owner = std::ranges::find(entity.toOnes(), column.first, &store::ToOneDescriptor::name);
    if (owner == entity.toOnes().end())
        return false;
    const std::optional<QUuid> target = owner->link(record).targetId();
    return column.second.isNull() ? !target : target && column.second.toString() == uuidText(*target);
}

// Whether the record holds every value of the row but the time it was
// changed, which the save since set anew: the row changes nothing of the
// writer's.
bool holdsRow(store::Record &record, const store::PendingRecords::Row &row)
{
    return std::ranges::all_of(row.columns, [&record](const std::pair<QString, QVariant> &column) {
        return column.first == QLatin1String("updatedAt") || holdsColumn(record, column);
    });
}

} // namespace

bool savedSince(store::Record *record, const std::optional<QDateTime> &keptAt)
{
    const std::optional<QDateTime> changed = record && keptAt ? changedAt(*record) : std::nullopt;
    return changed && *changed > *keptAt;
}

OlderRows takeOlderRows(store::Context &context, store::PendingRecords &changes, const std::optional<QDateTime> &keptAt)
{
    OlderRows older;
    if (!keptAt)
        return older;
    const std::vector<const store::Entity *> entities = store::registeredEntities();
    older.taken = changes.rows.removeIf([&](const store::PendingRecords::Row &row) {
        const auto entity =
            std::ranges::find_if(entities, [&row](const store::Entity *known) { return known->name() == row.entity; });
        store::Record *record = entity != entities.end() ? context.objectWithId(**entity, row.id) : nullptr;
        if (!savedSince(record, keptAt))
            return false;
        if (!holdsRow(*record, row))
            ++older.changes;
        return true;
    });
    return older;
}

} // namespace scrivet::detail
