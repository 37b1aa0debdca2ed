#pragma once

#include "core/Json.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <utility>

namespace scrivet::store {

// The changes a context has not written, as plain values that outlive it:
// each record inserted or changed, whole, in the form its columns store
// (`storedForm`), the records deleted and the links made or undone. Taken by
// `Context::pendingRecords`, kept as JSON, and brought back into a store by
// `Context::restorePending`. Plain data: any thread.
struct PendingRecords {
    // One record: its type, its id, whether it was inserted (rather than
    // changed) and its columns by name (fields and to-ones, a to-one as its
    // target's id's text).
    struct Row {
        QString entity;
        QUuid id;
        bool inserted = false;
        QList<std::pair<QString, QVariant>> columns;

        friend bool operator==(const Row &, const Row &) = default;
    };
    struct Deletion {
        QString entity;
        QUuid id;

        friend bool operator==(const Deletion &, const Deletion &) = default;
    };
    // A link of a many-to-many relationship, by its join table.
    struct Link {
        QString relation;
        QUuid left;
        QUuid right;
        bool linked = true;

        friend bool operator==(const Link &, const Link &) = default;
    };

    QList<Row> rows;
    QList<Deletion> deletions;
    QList<Link> links;

    bool isEmpty() const { return rows.isEmpty() && deletions.isEmpty() && links.isEmpty(); }

    // Columns keep their stored form: text as a string, a real as a number,
    // an integer as {"integer": its decimal text} (exact past what a JSON
    // number holds), a blob as {"blob": its Base64}, an absent value as null.
    Json toJson() const;
    // Throws JsonError when the value is no such changes.
    static PendingRecords fromJson(const QJsonValue &value);

    friend bool operator==(const PendingRecords &, const PendingRecords &) = default;
};

} // namespace scrivet::store
