#pragma once

// The fetch engine: a FetchRequest checked against one record type, turned
// into the SQL that finds the stored candidates, and the same conditions and
// sort applied in memory, where pending changes decide.

#include "store/Entity.h"
#include "store/Fetch.h"

#include <QList>
#include <QStringList>
#include <optional>
#include <vector>

namespace scrivet::detail {

class FetchPlan {
public:
    // Null, with a log line, when a key names no field or to-one of the type.
    static std::optional<FetchPlan> make(const store::Entity &entity, const store::FetchRequest &request);

    // The WHERE clauses of the stored candidates, with "?" for each value.
    QStringList clauses() const;
    // The ORDER BY terms that sort stored rows as apply() sorts records, when
    // SQLite orders every sort key alike (numbers); none otherwise.
    std::optional<QStringList> fileOrder() const;
    // Binds the condition values to the placeholders of clauses(), from 1.
    void bind(store::Statement &statement) const;

    // Whether a live record meets every condition, compared in stored form;
    // a deleted record never does.
    bool meets(store::Record &record) const;
    // The records that meet the conditions, sorted stably by the sort keys
    // and cut to the limit.
    QList<store::Record *> apply(const QList<store::Record *> &candidates) const;

private:
    // A key of the request: a field, or a to-one compared by its target's id.
    struct Key {
        store::SqlType type;
        const store::FieldDescriptor *field;
        const store::ToOneDescriptor *toOne;
        QVariant valueOf(store::Record &record) const;
    };

    store::FetchRequest m_request;
    std::vector<Key> m_conditionKeys;
    std::vector<Key> m_sortKeys;
};

} // namespace scrivet::detail
