/*
 * Stamps a store file with the schema's name, its version and one hash per table, and later judges
 * from those rows alone whether a file fits the code. Writing uses the caller's connection and
 * transaction; judging opens a read-only connection of its own. Both build keys and hashes with
 * the same helpers, so changing a helper changes how existing files are judged.
 */
#include "store/Schema.h"

#include "core/Text.h"
#include "store/Statement.h"

#include <QFileInfo>
#include <QHash>
#include <sqlite3.h>

namespace scrivet::store {

namespace {

// The prefix keeps a record table and a join table of the same name on separate metadata rows.
QString entityKey(const Entity &entity)
{
    return QStringLiteral("entity:") + entity.name();
}

QString joinKey(const JoinRelation &relation)
{
    return QStringLiteral("join:") + relation.table;
}

// Covers the table name and both sides in order, as in `links|Project|Tag`, so renaming a side or
// swapping the two gives another hash.
QString joinHash(const JoinRelation &relation)
{
    return text::fnv1a64Hex((relation.table + u'|' + relation.left().name() + u'|' + relation.right().name()).toUtf8());
}

// The part before the first dot: "1.0.0" gives "1", so "1.4.2" counts as the same major version
// and "2.0.0" does not.
QString majorVersion(const QString &version)
{
    return version.section(u'.', 0, 0);
}

} // namespace

void writeSchemaMetadata(sqlite3 *db, const std::function<void()> &createTables)
{
    execute(db,
            QStringLiteral("CREATE TABLE IF NOT EXISTS \"ScrivetMetadata\" (\"key\" TEXT NOT NULL PRIMARY KEY, "
                           "\"value\" TEXT NOT NULL)"));
    // Runs before the rows are rewritten, so the callback still finds the values left by the
    // previous opening.
    createTables();
    // A row already holding its value is left alone, so opening an unchanged
    // store writes nothing and the file's copies see no change.
    Statement put(db,
                  QStringLiteral("INSERT INTO \"ScrivetMetadata\" (\"key\", \"value\") VALUES (?, ?) "
                                 "ON CONFLICT (\"key\") DO UPDATE SET \"value\" = excluded.\"value\" "
                                 "WHERE \"value\" IS NOT excluded.\"value\""),
                  false);
    if (!put.isValid())
        throw SqliteError(SQLITE_ERROR, put.prepareError());
    const auto write = [&](const QString &key, const QString &value) {
        put.bindText(1, key);
        put.bindText(2, value);
        put.run();
        // SQLite refuses new bindings on a statement that was stepped and not reset, so the next
        // key needs this.
        put.reset();
    };
    write(QStringLiteral("schema"), QString::fromLatin1(Schema::name));
    write(QStringLiteral("version"), QString::fromLatin1(Schema::version));
    for (const Entity *entity : registeredEntities())
        write(entityKey(*entity), entity->versionHash());
    for (const JoinRelation *relation : registeredJoins())
        write(joinKey(*relation), joinHash(*relation));
}

Compatibility storeCompatibility(const QString &path, const std::vector<const Entity *> &entities,
                                 const std::vector<const JoinRelation *> &joins)
{
    if (!QFileInfo::exists(path))
        return Compatibility::cannotTell;
    sqlite3 *db = nullptr;
    const QByteArray uri = path.toUtf8();
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails; closing null does nothing.
        sqlite3_close_v2(db);
        return Compatibility::cannotTell;
    }
    QHash<QString, QString> metadata;
    bool readable = true;
    {
        // The block finalizes the statement before the connection closes. A file without the
        // metadata table already fails at preparing, which ends as `cannotTell` instead of an
        // exception.
        Statement read(db, QStringLiteral("SELECT \"key\", \"value\" FROM \"ScrivetMetadata\""), false);
        try {
            if (!read.isValid())
                throw SqliteError(SQLITE_ERROR, read.prepareError());
            while (read.step())
                metadata.insert(read.text(0), read.text(1));
        } catch (const SqliteError &) {
            readable = false;
        }
    }
    sqlite3_close_v2(db);
    if (!readable || !metadata.contains(QStringLiteral("schema")) || !metadata.contains(QStringLiteral("version")))
        return Compatibility::cannotTell;
    if (metadata.value(QStringLiteral("schema")) != QLatin1StringView(Schema::name) ||
        majorVersion(metadata.value(QStringLiteral("version"))) != majorVersion(QString::fromLatin1(Schema::version)))
        return Compatibility::notCompatible;
    for (const Entity *entity : entities) {
        const auto stored = metadata.constFind(entityKey(*entity));
        if (stored != metadata.constEnd() && *stored != entity->versionHash())
            return Compatibility::notCompatible;
    }
    for (const JoinRelation *relation : joins) {
        const auto stored = metadata.constFind(joinKey(*relation));
        if (stored != metadata.constEnd() && *stored != joinHash(*relation))
            return Compatibility::notCompatible;
    }
    return Compatibility::compatible;
}

} // namespace scrivet::store
