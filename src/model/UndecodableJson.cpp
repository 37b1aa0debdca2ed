/*
 * Labels the bytes with the record's entity name, id and field name and hands them to the record's
 * store context, where an empty result counts as failure; without a context it logs and returns
 * false.
 */
#include "model/UndecodableJson.h"

#include "core/Uuid.h"
#include "store/Context.h"

namespace scrivet {

bool keepUndecodableJson(const store::Record &record, const char *field, const QByteArray &bytes)
{
    const QString label = record.entity().name() + u'-' + uuidText(record.id()) + u'-' + QString::fromUtf8(field);
    if (store::Context *context = record.context())
        return !context->preserveUndecodable(label, bytes).isEmpty();
    qWarning("[Store] Replacing undecodable %s (%lld bytes) of a record outside a store.", qPrintable(label),
             static_cast<long long>(bytes.size()));
    return false;
}

} // namespace scrivet
