/*
 * Checks how ImportedOriginalStore keeps the bytes of an imported document in a folder per import,
 * next to an origin.json that records the name and source path given. Tests save through the
 * store, then compare what load() returns with what lies in the folder. The source belongs to the
 * name in that single record, while the bytes are found by the safe form of the name, so one can
 * be lost without the other. Each test function and data row has its own path in m_case, which is
 * not created beforehand.
 */
#include "TestFolders.h"
#include "app/ImportedOriginalStore.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;

namespace {

const QUuid importID = QUuid(QStringLiteral("{c0ffee00-1234-4abc-8def-0123456789ab}"));
// The same id as importID, but in upper case and without braces. QUuid::toString() gives lower
// case, so the folder name cannot be compared with its plain result.
const QString importFolderName = QStringLiteral("C0FFEE00-1234-4ABC-8DEF-0123456789AB");

} // namespace

class TestImportedOriginals : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_case;

    QString importFolder() const { return m_case + u'/' + importFolderName; }
    // Lists hidden files too, so a temporary file left behind by a save would show up in the
    // comparisons. Sorting by name gives them a fixed order.
    QStringList stored() const { return QDir(importFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

private Q_SLOTS:
    void init() { m_case = m_dir.filePath(QStringLiteral("case-%1").arg(QRandomGenerator::global()->generate())); }

    void makesNamesSafe_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << "Essay.docx"
                               << "Essay.docx";
        QTest::newRow("a path") << "/home/w/Drafts/Essay.docx"
                                << "Essay.docx";
        // Slashes at the end are dropped before the last part is taken; otherwise the name would
        // come out empty.
        QTest::newRow("trailing slashes") << "Drafts/Essay.docx//"
                                          << "Essay.docx";
        // Both colons turn into dashes, while the spaces stay.
        QTest::newRow("colons") << "Draft: 3:1.docx"
                                << "Draft- 3-1.docx";
        // With nothing but slashes there is no last part to take, yet the result is a dash and not
        // the fallback name that an empty string gets.
        QTest::newRow("only slashes") << "///"
                                      << "-";
        QTest::newRow("empty") << ""
                               << "original.docx";
        QTest::newRow("dot") << "."
                             << "original.docx";
        // The last part is "..", which would lead out of the import's folder if used as a file
        // name, so the fallback name is used.
        QTest::newRow("dot dot") << "a/.."
                                 << "original.docx";
        // An original stored under this name would collide with the store's own record in the same
        // folder.
        QTest::newRow("the origin record") << "origin.json"
                                           << "original.docx";
        // The reserved name has to be recognised after the path is cut off: the whole string
        // "x/origin.json" would not match it.
        QTest::newRow("the origin record in a path") << "x/origin.json"
                                                     << "original.docx";
    }

    void makesNamesSafe()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(ImportedOriginalStore::safeFileName(name), safe);
    }

    void keepsTheOriginalWithWhereItCameFrom()
    {
        const ImportedOriginalStore store(m_case);
        const QUrl source = QUrl::fromLocalFile(QStringLiteral("/home/w/Drafts/Essay: final.docx"));
        store.save("PK-bytes", QStringLiteral("Drafts/Essay: final.docx"), source, importID);
        QCOMPARE(stored(), (QStringList{"Essay- final.docx", "origin.json"}));
        const QJsonObject origin = QJsonDocument::fromJson(readAll(importFolder() + "/origin.json")).object();
        // The record holds the name exactly as given, with its folder and colon, and not the safe
        // form used on disk. load() needs it to tell apart names that share a safe form.
        QCOMPARE(origin.value("filename").toString(), QStringLiteral("Drafts/Essay: final.docx"));
        QCOMPARE(origin.value("sourcePath").toString(), QStringLiteral("/home/w/Drafts/Essay: final.docx"));

        auto loaded = store.load(importID, QStringLiteral("Drafts/Essay: final.docx"));
        QVERIFY(loaded);
        QCOMPARE(loaded->data, QByteArray("PK-bytes"));
        QCOMPARE(loaded->sourceURL, std::optional(source));

        // Another name with the same safe form finds the bytes but not the source.
        loaded = store.load(importID, QStringLiteral("Essay- final.docx"));
        QVERIFY(loaded);
        QCOMPARE(loaded->sourceURL, std::nullopt);
        QCOMPARE(store.load(importID, QStringLiteral("Other.docx")), std::nullopt);
        // The name is right but the import is a new random one, so nothing may be found: originals
        // are kept apart by import.
        QCOMPARE(store.load(QUuid::createUuid(), QStringLiteral("Drafts/Essay: final.docx")), std::nullopt);
    }

    void aSecondOriginalReplacesOrJoinsTheFirst()
    {
        const ImportedOriginalStore store(m_case);
        store.save("one", QStringLiteral("A.docx"), QUrl::fromLocalFile("/a/A.docx"), importID);
        store.save("two", QStringLiteral("A.docx"), QUrl::fromLocalFile("/b/A.docx"), importID);
        // Saving under the same name replaces both the bytes and the source.
        QCOMPARE(store.load(importID, "A.docx")->data, QByteArray("two"));
        QCOMPARE(store.load(importID, "A.docx")->sourceURL, std::optional(QUrl::fromLocalFile("/b/A.docx")));

        store.save("three", QStringLiteral("B.docx"), std::nullopt, importID);
        QCOMPARE(stored(), (QStringList{"A.docx", "B.docx", "origin.json"}));
        // This save had no source, so the key is left out, and the path recorded for A.docx is
        // gone with the record it stood in.
        QVERIFY(!readAll(importFolder() + "/origin.json").contains("sourcePath"));
        QCOMPARE(store.load(importID, "A.docx")->data, QByteArray("two"));
        // The record now names B.docx, so A.docx keeps its bytes but no longer has a source.
        // B.docx has none either, because it was saved without one.
        QCOMPARE(store.load(importID, "A.docx")->sourceURL, std::nullopt);
        QCOMPARE(store.load(importID, "B.docx")->sourceURL, std::nullopt);
    }

    void aMissingOrDamagedOriginRecordStillLoadsTheBytes_data()
    {
        QTest::addColumn<QByteArray>("origin"); // empty: no file
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("{\"filename\": ");
        // A path without a name cannot be matched to the original asked for, so it must not be
        // reported as its source.
        QTest::newRow("no filename") << QByteArray("{\"sourcePath\":\"/a/A.docx\"}");
        QTest::newRow("filename of another type") << QByteArray("{\"filename\":3,\"sourcePath\":\"/a/A.docx\"}");
    }

    void aMissingOrDamagedOriginRecordStillLoadsTheBytes()
    {
        QFETCH(QByteArray, origin);
        const ImportedOriginalStore store(m_case);
        store.save("bytes", QStringLiteral("A.docx"), QUrl::fromLocalFile("/a/A.docx"), importID);
        if (origin.isEmpty())
            QVERIFY(QFile::remove(importFolder() + "/origin.json"));
        else
            QVERIFY(writeAll(importFolder() + "/origin.json", origin));
        // The bytes must load without help from the record: whatever is wrong with it may cost the
        // source, but not the original.
        const auto loaded = store.load(importID, QStringLiteral("A.docx"));
        QVERIFY(loaded);
        QCOMPARE(loaded->data, QByteArray("bytes"));
        QCOMPARE(loaded->sourceURL, std::nullopt);
    }

    void aFailedSaveThrowsAndKeepsWhatWasWritten()
    {
        QVERIFY(QDir().mkpath(m_case));
        // A plain file already has the import folder's name, so the folder cannot be made and the
        // save must throw.
        QVERIFY(writeAll(m_case + u'/' + importFolderName, "a file where the folder goes"));
        const ImportedOriginalStore store(m_case);
        QVERIFY_THROWS_EXCEPTION(FileError, store.save("bytes", "A.docx", std::nullopt, importID));

        const QUuid other = QUuid::createUuid();
        store.save("old", "A.docx", std::nullopt, other);
        {
            // The new content is 14 bytes, over the limit of 8, so the write fails partway. The
            // inner block ends the limit before load() is tried; the first save, of "old", was
            // made without it.
            const FileSizeLimit limit(8);
            QVERIFY_THROWS_EXCEPTION(FileError, store.save("new and longer", "A.docx", std::nullopt, other));
        }
        QCOMPARE(store.load(other, "A.docx")->data, QByteArray("old"));
    }

    void theDefaultFolderIsImportsInTheApplicationFolder()
    {
        // With no folder given, the store works out its place from the FileManager, here based at
        // m_case so that the user's real data is not touched.
        const ImportedOriginalStore store(std::nullopt, FileManager(m_case));
        QCOMPARE(store.directory(), m_case + QStringLiteral("/Scrivet Dazu/imports"));
        QVERIFY(QFileInfo(m_case + QStringLiteral("/Scrivet Dazu")).isDir());
        QVERIFY2(!QFileInfo::exists(store.directory()), "made by the first save");
        store.save("bytes", "A.docx", std::nullopt, importID);
        QVERIFY(QFileInfo(store.directory() + u'/' + importFolderName + "/A.docx").isFile());

        store.remove(importID);
        // The second call finds nothing left to remove and must not throw.
        store.remove(importID);
        QVERIFY(!QFileInfo::exists(store.directory() + u'/' + importFolderName));
    }
};

QTEST_GUILESS_MAIN(TestImportedOriginals)
#include "tst_imported_originals.moc"
