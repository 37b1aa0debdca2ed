#pragma once

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace scrivet::store {

enum class Comparison { equal, notEqual, less, lessOrEqual, greater, greaterOrEqual, isNull, isNotNull };

// One condition on a field or on a to-one relationship (compared by the
// target's id). Keys must name a field or to-one of the record type; values
// are always bound, never written into SQL. As in SQL, comparing an absent
// value with anything is false.
struct Condition {
    QString key;
    Comparison comparison;
    QVariant value;
};

struct SortKey {
    QString key;
    bool ascending = true;
};

// Which records to fetch and in which order. Records equal under every sort
// key keep stored order (insertion order); unsaved insertions come last.
struct FetchRequest {
    std::vector<Condition> where;
    std::vector<SortKey> sortBy;
    std::optional<qsizetype> limit;
};

inline Condition equals(QString key, QVariant value)
{
    return {std::move(key), Comparison::equal, std::move(value)};
}
inline Condition notEquals(QString key, QVariant value)
{
    return {std::move(key), Comparison::notEqual, std::move(value)};
}
inline Condition lessThan(QString key, QVariant value)
{
    return {std::move(key), Comparison::less, std::move(value)};
}
inline Condition greaterThan(QString key, QVariant value)
{
    return {std::move(key), Comparison::greater, std::move(value)};
}
inline Condition isNull(QString key)
{
    return {std::move(key), Comparison::isNull, {}};
}
inline Condition isNotNull(QString key)
{
    return {std::move(key), Comparison::isNotNull, {}};
}
inline SortKey ascending(QString key)
{
    return {std::move(key), true};
}
inline SortKey descending(QString key)
{
    return {std::move(key), false};
}

} // namespace scrivet::store
