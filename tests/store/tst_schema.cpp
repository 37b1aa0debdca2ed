#include "PlainSql.h"
#include "TestRecords.h"

#include "store/Schema.h"

#include <QTemporaryDir>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;

class SchemaTest : public QObject {
    Q_OBJECT

private slots:
    void compatibilityOfStoreFiles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.store"));
        QCOMPARE(store::storeCompatibility(path), store::Compatibility::cannotTell);
        {
            QVERIFY(store::Context::open(path));
        }
        QCOMPARE(store::storeCompatibility(path), store::Compatibility::compatible);

        QVERIFY(
            PlainSql(path).exec(QStringLiteral("UPDATE ScrivetMetadata SET value = '0000' WHERE key = 'entity:Book'")));
        QCOMPARE(store::storeCompatibility(path), store::Compatibility::notCompatible);
        // A store that does not know a record type at all is still compatible.
        QCOMPARE(store::storeCompatibility(path, {&Shelf::staticEntity()}, {}), store::Compatibility::compatible);

        const QString plain = dir.filePath(QStringLiteral("plain.sqlite"));
        QVERIFY(PlainSql(plain).exec(QStringLiteral("CREATE TABLE t (x)")));
        QCOMPARE(store::storeCompatibility(plain), store::Compatibility::cannotTell);
    }

    // Opening a store whose metadata already holds its values writes no row
    // of it; a value that differs is written back.
    void openingWritesOnlyTheMetadataThatChanged()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.store"));
        {
            QVERIFY(store::Context::open(path));
        }
        PlainSql sql(path);
        QVERIFY(sql.exec(QStringLiteral("CREATE TABLE MetadataWrite (key TEXT);"
                                        "CREATE TRIGGER inserted AFTER INSERT ON ScrivetMetadata BEGIN INSERT INTO "
                                        "MetadataWrite VALUES (new.key); END;"
                                        "CREATE TRIGGER updated AFTER UPDATE ON ScrivetMetadata BEGIN INSERT INTO "
                                        "MetadataWrite VALUES (new.key); END;"
                                        "CREATE TRIGGER deleted AFTER DELETE ON ScrivetMetadata BEGIN INSERT INTO "
                                        "MetadataWrite VALUES (old.key); END;")));
        {
            QVERIFY(store::Context::open(path));
        }
        QCOMPARE(sql.texts(QStringLiteral("SELECT key FROM MetadataWrite")), QStringList());

        QVERIFY(sql.exec(QStringLiteral("UPDATE ScrivetMetadata SET value = '0.1' WHERE key = 'version';"
                                        "DELETE FROM MetadataWrite")));
        {
            QVERIFY(store::Context::open(path));
        }
        QCOMPARE(sql.texts(QStringLiteral("SELECT key FROM MetadataWrite")), QStringList{QStringLiteral("version")});
        QCOMPARE(store::storeCompatibility(path), store::Compatibility::compatible);
    }
};

QTEST_GUILESS_MAIN(SchemaTest)
#include "tst_schema.moc"
