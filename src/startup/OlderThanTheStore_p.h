#pragma once

#include "store/PendingRecords.h"

#include <QDateTime>
#include <optional>

namespace scrivet {

namespace store {
class Context;
class Record;
} // namespace store

namespace detail {

// Whether the store holds a change of the record saved after `keptAt`: a
// save that succeeded after the file was written, which it outlived.
bool savedSince(store::Record *record, const std::optional<QDateTime> &keptAt);

// The rows takeOlderRows took, and how many of them hold a value the store
// does not.
struct OlderRows {
    qsizetype taken = 0;
    qsizetype changes = 0;
};

// Takes out of `changes` the rows of records the store saved again after
// `keptAt`: the file's values are older than the store's.
OlderRows takeOlderRows(store::Context &context, store::PendingRecords &changes,
                        const std::optional<QDateTime> &keptAt);

} // namespace detail

} // namespace scrivet
