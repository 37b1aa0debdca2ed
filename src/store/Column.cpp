/*
 * Converts QVariants to the forms that columns store, then binds or orders them. bindStoredForm()
 * does the conversion itself, while compareStoredForms() expects values that have already been
 * through storedForm().
 */
#include "store/Column.h"

namespace scrivet::store {

QVariant storedForm(SqlType type, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case SqlType::text:
        // QVariant's own text for a UUID is lower-case and in braces, which would not match the
        // stored text.
        if (value.metaType() == QMetaType::fromType<QUuid>())
            return uuidText(value.toUuid());
        return value.toString();
    case SqlType::integer:
        if (value.metaType() == QMetaType::fromType<bool>())
            return qint64(value.toBool() ? 1 : 0);
        return value.toLongLong();
    case SqlType::real:
        if (value.metaType() == QMetaType::fromType<QDateTime>())
            return ReferenceDate::secondsSinceEpoch(value.toDateTime());
        return value.toDouble();
    case SqlType::blob: return value.toByteArray();
    }
    return {};
}

void bindStoredForm(Statement &statement, int index, SqlType type, const QVariant &value)
{
    const QVariant stored = storedForm(type, value);
    if (!stored.isValid()) {
        statement.bindNull(index);
        return;
    }
    switch (type) {
    case SqlType::text: statement.bindText(index, stored.toString()); break;
    case SqlType::integer: statement.bindInt64(index, stored.toLongLong()); break;
    case SqlType::real: statement.bindDouble(index, stored.toDouble()); break;
    case SqlType::blob: statement.bindBlob(index, stored.toByteArray()); break;
    }
}

namespace {

template <typename V>
int threeWay(const V &a, const V &b)
{
    // Needs only operator<; values where neither is less count as equal.
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

int compareStoredForms(SqlType type, const QVariant &a, const QVariant &b)
{
    // Absent against present gives 0 - 1 = -1, the reverse gives 1, and two absent values give 0.
    if (!a.isValid() || !b.isValid())
        return int(a.isValid()) - int(b.isValid());
    switch (type) {
    case SqlType::text: return threeWay(a.toString(), b.toString());
    case SqlType::integer: return threeWay(a.toLongLong(), b.toLongLong());
    case SqlType::real: return threeWay(a.toDouble(), b.toDouble());
    case SqlType::blob: return threeWay(a.toByteArray(), b.toByteArray());
    }
    return 0;
}

} // namespace scrivet::store
