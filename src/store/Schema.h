#pragma once

#include "store/Entity.h"

#include <QString>
#include <functional>
#include <vector>

struct sqlite3;

namespace scrivet::store {

// The one versioned schema of the store. Its name and version, and a
// fingerprint of every table, are written into the store file's metadata so
// that a later version can tell whether a file matches it.
namespace Schema {
inline constexpr char name[] = "ScrivetSchemaV1";
inline constexpr char version[] = "1.0.0";
} // namespace Schema

enum class Compatibility {
    compatible, // same schema, and every table the file has matches its declaration
    notCompatible, // another schema, another major version, or a table that changed shape
    cannotTell, // no metadata, or the file could not be read
};

// Tells whether the store file at `path` matches the given record types,
// reading only its metadata. Tables the file lacks count as compatible: they
// are added when the store opens.
Compatibility storeCompatibility(const QString &path,
                                 const std::vector<const Entity *> &entities = registeredEntities(),
                                 const std::vector<const JoinRelation *> &joins = registeredJoins());

// Inside an open write transaction: creates the metadata table, runs
// `createTables`, and records the schema and the tables' fingerprints.
void writeSchemaMetadata(sqlite3 *db, const std::function<void()> &createTables);

} // namespace scrivet::store
