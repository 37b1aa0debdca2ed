/*
 * Turns a fetch request into two matching forms: SQL fragments with bound values for stored rows,
 * and a filter, sort and cut over records in memory. make() looks up each key name once, and the
 * other methods pair the resolved keys with the request's own lists by index. The SQL text and the
 * binding are built by separate methods that have to walk the conditions in the same order and
 * agree on which comparisons take a value.
 */
#include "store/FetchPlan_p.h"

#include "store/TableSql_p.h"

#include <algorithm>
#include <vector>

namespace scrivet::detail {

using store::Comparison;
using store::Record;
using store::SqlType;

// Keys are resolved in request order, so m_conditionKeys[i] belongs to request.where[i] and
// m_sortKeys[i] to request.sortBy[i]. One unknown name gives up the whole plan, because dropping
// just that condition would let more records through than were asked for.
std::optional<FetchPlan> FetchPlan::make(const store::Entity &entity, const store::FetchRequest &request)
{
    const auto keyOf = [&](const QString &name) -> std::optional<Key> {
        if (const store::FieldDescriptor *f = entity.field(name))
            return Key{f->type, f, nullptr};
        // A to-one counts as text because valueOf() gives its target's id as text. The null field
        // pointer is what tells it from a field later on. Fields are tried first, so a field wins
        // over a to-one of the same name.
        if (const store::ToOneDescriptor *r = entity.toOne(name))
            return Key{SqlType::text, nullptr, r};
        qWarning("[Store] A %s has no field named \"%s\".", qPrintable(entity.name()), qPrintable(name));
        return std::nullopt;
    };
    FetchPlan plan;
    plan.m_request = request;
    for (const store::Condition &c : request.where) {
        const auto key = keyOf(c.key);
        if (!key)
            return std::nullopt;
        plan.m_conditionKeys.push_back(*key);
    }
    for (const store::SortKey &s : request.sortBy) {
        const auto key = keyOf(s.key);
        if (!key)
            return std::nullopt;
        plan.m_sortKeys.push_back(*key);
    }
    return plan;
}

// One key that is not a number field rules out the whole order: a sort by a real and then by a
// text gives none, though the first key alone would do. Without sort keys the result is an empty
// list, which is not the same as none.
std::optional<QStringList> FetchPlan::fileOrder() const
{
    QStringList terms;
    for (size_t i = 0; i < m_sortKeys.size(); ++i) {
        const Key &key = m_sortKeys[i];
        if (!key.field || (key.type != SqlType::integer && key.type != SqlType::real))
            return std::nullopt;
        terms.append(quotedIdentifier(key.field->name) +
                     (m_request.sortBy[i].ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC")));
    }
    return terms;
}

// make() sets exactly one of the two pointers, so toOne can be used whenever field is null. A
// to-one without a target gives an invalid variant, which meets() takes as null.
QVariant FetchPlan::Key::valueOf(Record &record) const
{
    if (field)
        return store::storedForm(type, field->value(record));
    const auto target = toOne->link(record).targetId();
    return target ? QVariant(uuidText(*target)) : QVariant();
}

// Gives one clause for each condition, in request order. The column name was matched against the
// record type in make(), and the values stay out of the text, leaving a "?" for bind() to fill.
QStringList FetchPlan::clauses() const
{
    QStringList clauses;
    for (const store::Condition &c : m_request.where) {
        const QString column = quotedIdentifier(c.key);
        switch (c.comparison) {
        case Comparison::equal: clauses.append(column + QStringLiteral(" = ?")); break;
        case Comparison::notEqual: clauses.append(column + QStringLiteral(" <> ?")); break;
        case Comparison::less: clauses.append(column + QStringLiteral(" < ?")); break;
        case Comparison::lessOrEqual: clauses.append(column + QStringLiteral(" <= ?")); break;
        case Comparison::greater: clauses.append(column + QStringLiteral(" > ?")); break;
        case Comparison::greaterOrEqual: clauses.append(column + QStringLiteral(" >= ?")); break;
        case Comparison::isNull: clauses.append(column + QStringLiteral(" IS NULL")); break;
        case Comparison::isNotNull: clauses.append(column + QStringLiteral(" IS NOT NULL")); break;
        }
    }
    return clauses;
}

void FetchPlan::bind(store::Statement &statement) const
{
    int index = 1;
    for (size_t i = 0; i < m_request.where.size(); ++i) {
        const store::Condition &c = m_request.where[i];
        // The index moves on only for conditions that have a placeholder. With a = 5, b IS NULL
        // and c < 9, the 5 goes to placeholder 1 and the 9 to placeholder 2, although c is the
        // third condition.
        if (c.comparison != Comparison::isNull && c.comparison != Comparison::isNotNull)
            store::bindStoredForm(statement, index++, m_conditionKeys[i].type, c.value);
    }
}

bool FetchPlan::meets(Record &record) const
{
    if (record.isDeleted())
        return false;
    for (size_t i = 0; i < m_request.where.size(); ++i) {
        const store::Condition &c = m_request.where[i];
        const QVariant value = m_conditionKeys[i].valueOf(record);
        if (c.comparison == Comparison::isNull) {
            if (value.isValid())
                return false;
            continue;
        }
        if (c.comparison == Comparison::isNotNull) {
            if (!value.isValid())
                return false;
            continue;
        }
        const QVariant wanted = store::storedForm(m_conditionKeys[i].type, c.value);
        // An absent value on either side fails the condition, notEqual included, just as NULL <> 5
        // does not hold in SQL. Without this, memory and file would disagree about such records.
        if (!value.isValid() || !wanted.isValid())
            return false;
        const int order = store::compareStoredForms(m_conditionKeys[i].type, value, wanted);
        // The null tests have left the loop by now, so the last branch stands for greaterOrEqual.
        // A comparison added to the enum would land there too unless it gets a branch of its own.
        const bool ok = c.comparison == Comparison::equal ? order == 0
            : c.comparison == Comparison::notEqual        ? order != 0
            : c.comparison == Comparison::less            ? order < 0
            : c.comparison == Comparison::lessOrEqual     ? order <= 0
            : c.comparison == Comparison::greater         ? order > 0
                                                          : order >= 0;
        if (!ok)
            return false;
    }
    return true;
}

QList<Record *> FetchPlan::apply(const QList<Record *> &candidates) const
{
    QList<Record *> result;
    for (Record *r : candidates) {
        if (meets(*r))
            result.append(r);
    }
    if (!m_sortKeys.empty()) {
        // Each record's keys are read once, not at every comparison: the
        // stored form of a local date asks the time zone each time.
        std::vector<std::pair<Record *, QVariantList>> keyed;
        keyed.reserve(size_t(result.size()));
        for (Record *r : std::as_const(result)) {
            QVariantList keys;
            keys.reserve(qsizetype(m_sortKeys.size()));
            for (const Key &key : m_sortKeys)
                keys.append(key.valueOf(*r));
            keyed.emplace_back(r, std::move(keys));
        }
        // The first key that differs decides. A descending key flips the test instead of reversing
        // the list, so records with equal keys keep the candidates' order in both directions.
        std::stable_sort(keyed.begin(), keyed.end(), [&](const auto &a, const auto &b) {
            for (size_t i = 0; i < m_sortKeys.size(); ++i) {
                const int order =
                    store::compareStoredForms(m_sortKeys[i].type, a.second[qsizetype(i)], b.second[qsizetype(i)]);
                if (order != 0)
                    return m_request.sortBy[i].ascending ? order < 0 : order > 0;
            }
            return false;
        });
        for (qsizetype i = 0; i < result.size(); ++i)
            result[i] = keyed[size_t(i)].first;
    }
    // The cut has to follow the sort: keys 3, 1, 2 with a limit of 2 give 1, 2, where cutting
    // first would give 1, 3.
    if (m_request.limit && result.size() > *m_request.limit)
        result.resize(*m_request.limit);
    return result;
}

} // namespace scrivet::detail
