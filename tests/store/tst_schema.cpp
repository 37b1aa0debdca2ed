#include "TestRecords.h"

#include "store/Schema.h"

#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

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

        sqlite3 *db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_exec(db, "UPDATE ScrivetMetadata SET value = '0000' WHERE key = 'entity:Book'", nullptr, nullptr,
                     nullptr);
        sqlite3_close(db);
        QCOMPARE(store::storeCompatibility(path), store::Compatibility::notCompatible);
        // A store that does not know a record type at all is still compatible.
        QCOMPARE(store::storeCompatibility(path, {&Shelf::staticEntity()}, {}), store::Compatibility::compatible);

        const QString plain = dir.filePath(QStringLiteral("plain.sqlite"));
        sqlite3_open(plain.toUtf8().constData(), &db);
        sqlite3_exec(db, "CREATE TABLE t (x)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        QCOMPARE(store::storeCompatibility(plain), store::Compatibility::cannotTell);
    }
};

QTEST_GUILESS_MAIN(SchemaTest)
#include "tst_schema.moc"
