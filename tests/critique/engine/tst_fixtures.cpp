/*
 * Writes small fixture folders to disk and checks how they are read back: the manifest, path
 * lookup, digests and the decoding of samples into one of three variant types. Bundle::add()
 * writes a file and records its entry, then Bundle::loader() saves the manifest and returns a
 * FixtureLoader on that folder, which FixtureCatalog::load() reads through. Files must therefore
 * be added before loader() is called. Errors are thrown as LoadError for manifest, lookup and
 * digest problems and as CatalogError for samples that don't decode or fit their entry.
 */
#include "critique/engine/FixtureCatalog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace scrivet;
using Persona = FixtureLoader::ManifestEntry::PersonaTag;
using LoadError = FixtureLoader::LoadError;
using FixtureCatalog::CatalogError;

namespace {

QString sha(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QByteArray sample(const QString &persona, const QString &id, QJsonObject extra = {})
{
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), QStringLiteral("T")},
        {QStringLiteral("writingType"), QStringLiteral("letter")},
        {QStringLiteral("persona"), persona},
        {QStringLiteral("validation"), QJsonObject{{QStringLiteral("rating"), QStringLiteral("notActionable")}}},
        {QStringLiteral("sampleDraftMarkdown"), QStringLiteral("Draft.")},
        {QStringLiteral("draftMarkdown"), QStringLiteral("Draft.")},
        {QStringLiteral("writerQuestions"), QJsonArray{QStringLiteral("Why?")}},
        {QStringLiteral("polishTargets"), QJsonArray{QStringLiteral("Tone.")}}};
    // insert() replaces an existing key, so extra can spoil one field and leave the others valid.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        object.insert(it.key(), it.value());
    return QJsonDocument(object).toJson();
}

const QString idA = QStringLiteral("00000000-0000-4000-8000-00000000000A");
const QString idB = QStringLiteral("00000000-0000-4000-8000-00000000000B");

// A folder of sample files and a manifest listing them.
struct Bundle {
    // QTemporaryDir removes the folder when the Bundle is destroyed, so a loader made from it has
    // nothing to read after that.
    QTemporaryDir dir;
    QJsonArray manifest;

    // The persona here is what the manifest claims and may differ from the one in the bytes. A
    // given digest replaces the true one, which stands for a file that has changed.
    void add(const QString &path, const QByteArray &bytes, const QString &persona, std::optional<QString> digest = {})
    {
        const QString full = dir.filePath(path);
        QDir().mkpath(QFileInfo(full).path());
        QFile file(full);
        // A failed QVERIFY returns from add() only; the calling test goes on, already marked as
        // failed.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        manifest.append(QJsonObject{{QStringLiteral("relativePath"), path},
                                    {QStringLiteral("sha256"), digest.value_or(sha(bytes))},
                                    {QStringLiteral("persona"), persona}});
    }
    // Each call writes the manifest anew from the entries added so far. Empty bytes mean no
    // override, so an empty list is passed as [].
    FixtureLoader loader(const QByteArray &manifestBytes = {})
    {
        QFile file(dir.filePath(QStringLiteral("fixtures-manifest.json")));
        if (file.open(QIODevice::WriteOnly))
            file.write(manifestBytes.isEmpty() ? QJsonDocument(manifest).toJson() : manifestBytes);
        // The loader is built before file is closed, so buffered bytes are certain to be on disk
        // only after the return; a constructor that read the manifest would be too early.
        return {dir.path(), QStringLiteral("fixtures-manifest"), QStringLiteral("json")};
    }
};

} // namespace

class tst_fixtures : public QObject {
    Q_OBJECT

private slots:
    // A loader built without arguments reads the samples shipped with the program, so these values
    // are tied to their content and order.
    void shippedManifestLoads()
    {
        const QList<SampleFixture> samples = FixtureCatalog::load(FixtureLoader());
        QCOMPARE(samples.size(), 3);
        QVERIFY(std::holds_alternative<BlankPageFixture>(samples[0].value));
        QVERIFY(std::holds_alternative<DraftWithQuestionsFixture>(samples[1].value));
        QVERIFY(std::holds_alternative<PolishingFixture>(samples[2].value));
        const auto &blank = std::get<BlankPageFixture>(samples[0].value);
        QCOMPARE(blank.header.writingType, WritingType::coverLetter);
        QCOMPARE(blank.header.validation.rating, FixtureRating::actionable);
        QVERIFY(blank.fragmentMarkdown);
        QCOMPARE(std::get<PolishingFixture>(samples[2].value).header.validatedAt,
                 QDateTime(QDate(2026, 11, 20), QTime(7, 30), Qt::UTC));
    }

    // The blank page is listed last and comes back first, so samples are grouped by kind; within a
    // kind the manifest order holds, idA before idB.
    void kindsInOrder()
    {
        Bundle b;
        b.add(QStringLiteral("p/one.json"), sample(QStringLiteral("polishing"), idA), QStringLiteral("polishing"));
        b.add(QStringLiteral("p/two.final.json"), sample(QStringLiteral("polishing"), idB),
              QStringLiteral("polishing"));
        b.add(QStringLiteral("blank.json"), sample(QStringLiteral("blankPage"), idA), QStringLiteral("blankPage"));
        const QList<SampleFixture> samples = FixtureCatalog::load(b.loader());
        QCOMPARE(samples.size(), 3);
        QVERIFY(std::holds_alternative<BlankPageFixture>(samples[0].value));
        QCOMPARE(samples[1].id(), QUuid(idA));
        QCOMPARE(samples[2].id(), QUuid(idB));
        // Two samples of different kinds may share an id, and they still compare as unequal.
        QCOMPARE(samples[0].id(), samples[1].id());
        QVERIFY(!(samples[0] == samples[1]));
        QVERIFY(!std::get<BlankPageFixture>(samples[0].value).fragmentMarkdown);
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("listedAs");
        QTest::addColumn<bool>("badDigest");
        QTest::addColumn<int>("expected"); // 0 persona mismatch, 1 decode failure, 2 hash mismatch
        QTest::newRow("persona mismatch")
            << sample(QStringLiteral("polishing"), idA) << QStringLiteral("draftWithQuestions") << false << 0;
        QTest::newRow("blank without draft")
            << sample(QStringLiteral("blankPage"), idA, {{QStringLiteral("sampleDraftMarkdown"), QJsonValue::Null}})
            << QStringLiteral("blankPage") << false << 1;
        QTest::newRow("unknown rating") << sample(QStringLiteral("blankPage"), idA,
                                                  {{QStringLiteral("validation"),
                                                    QJsonObject{{QStringLiteral("rating"), QStringLiteral("great")}}}})
                                        << QStringLiteral("blankPage") << false << 1;
        QTest::newRow("unknown writing type")
            << sample(QStringLiteral("blankPage"), idA, {{QStringLiteral("writingType"), QStringLiteral("haiku")}})
            << QStringLiteral("blankPage") << false << 1;
        QTest::newRow("wrong digest") << sample(QStringLiteral("blankPage"), idA) << QStringLiteral("blankPage") << true
                                      << 2;
    }
    // The valid good.json comes first, so one bad sample must fail the whole load instead of
    // giving a partial list.
    void failures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, listedAs);
        QFETCH(bool, badDigest);
        QFETCH(int, expected);
        Bundle b;
        b.add(QStringLiteral("good.json"), sample(QStringLiteral("blankPage"), idB), QStringLiteral("blankPage"));
        b.add(QStringLiteral("f.json"), bytes, listedAs, badDigest ? std::optional(sha("other")) : std::nullopt);
        try {
            FixtureCatalog::load(b.loader());
            QFAIL("the load should fail");
        } catch (const CatalogError &error) {
            QCOMPARE(error.path, QStringLiteral("f.json"));
            // The persona error is compared whole, with the manifest's persona before the one
            // found in the sample. A decode failure is checked by its type and path only; expected
            // then has to be 1.
            if (expected == 0)
                QCOMPARE(error,
                         (CatalogError{CatalogError::Kind::personaMismatch,
                                       QStringLiteral("f.json"),
                                       {},
                                       QStringLiteral("draftWithQuestions"),
                                       QStringLiteral("polishing")}));
            else
                QCOMPARE(expected, 1);
        } catch (const LoadError &error) {
            QCOMPARE(expected, 2);
            QCOMPARE(error.kind, LoadError::Kind::hashMismatch);
            QCOMPARE(error.expected, sha("other"));
            QCOMPARE(error.actual, sha(bytes));
        }
    }

    // A missing manifest isn't an error and gives no entries; only asking for a file throws.
    void manifests()
    {
        Bundle none;
        FixtureLoader missing(none.dir.path(), QStringLiteral("fixtures-manifest"), QStringLiteral("json"));
        QVERIFY(missing.manifest().isEmpty());
        QVERIFY(FixtureCatalog::load(missing).isEmpty());
        try {
            missing.fixtureData(QStringLiteral("a.json"));
            QFAIL("not found expected");
        } catch (const LoadError &error) {
            QCOMPARE(error, (LoadError{LoadError::Kind::fixtureNotFound, QStringLiteral("a.json"), {}, {}, {}}));
        }
        Bundle empty;
        QVERIFY(FixtureCatalog::load(empty.loader("[]")).isEmpty());
        // In turn: an unknown persona, no sha256, a date without a time, and an object in place of
        // the array. That a.json doesn't exist is not the cause, since manifest() accepts entries
        // for absent files, as the dated list below shows.
        for (const QByteArray &bad :
             {QByteArray(R"([{"relativePath":"a.json","sha256":"x","persona":"draft"}])"),
              QByteArray(R"([{"relativePath":"a.json","persona":"polishing"}])"),
              QByteArray(
                  R"([{"relativePath":"a.json","sha256":"x","persona":"polishing","validatedAt":"2026-01-01"}])"),
              QByteArray("{}")}) {
            Bundle b;
            try {
                b.loader(bad).manifest();
                QFAIL(bad.constData());
            } catch (const LoadError &error) {
                QCOMPARE(error.kind, LoadError::Kind::manifestDecodeFailed);
            }
        }
        Bundle dated;
        const QList<FixtureLoader::ManifestEntry> entries =
            dated
                .loader(
                    R"([{"relativePath":"a","sha256":"x","persona":"polishing","validatedAt":null},)"
                    R"({"relativePath":"a","sha256":"y","persona":"blankPage","validatedAt":"2026-01-01T00:00:00+02:00"}])")
                .manifest();
        QCOMPARE(entries.size(), 2);
        QVERIFY(!entries[0].validatedAt);
        // Midnight at +02:00 is 22:00 UTC on the day before. QDateTime compares instants, so the
        // stored offset doesn't matter.
        QCOMPARE(entries[1].validatedAt, QDateTime(QDate(2025, 12, 31), QTime(22, 0), Qt::UTC));
    }

    // Slashes at the ends and doubled ones are dropped, and a name is found without an extension
    // or with two dots, where a split at the wrong place would miss it.
    void lookups_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("file");
        QTest::newRow("subfolders") << QStringLiteral("samples/blank/one.json")
                                    << QStringLiteral("samples/blank/one.json");
        QTest::newRow("slashes around") << QStringLiteral("/samples//blank/one.json/")
                                        << QStringLiteral("samples/blank/one.json");
        QTest::newRow("no extension") << QStringLiteral("readme") << QStringLiteral("readme");
        QTest::newRow("two dots") << QStringLiteral("one.final.json") << QStringLiteral("one.final.json");
    }
    void lookups()
    {
        QFETCH(QString, path);
        QFETCH(QString, file);
        Bundle b;
        b.add(file, QByteArray(), QStringLiteral("blankPage"));
        const FixtureLoader loader = b.loader();
        // canonicalFilePath() resolves links, so the paths match even where the temporary folder
        // is reached through one. It is empty for a missing file, but add() has created the
        // expected one.
        QCOMPARE(QFileInfo(loader.resourceURL(path)).canonicalFilePath(),
                 QFileInfo(b.dir.filePath(file)).canonicalFilePath());
        // An empty file is fine when the manifest lists the digest of nothing.
        QCOMPARE(loader.fixtureData(file), QByteArray());
        // Nothing is left of a path made of slashes, so it must throw and not resolve to the
        // folder itself.
        QVERIFY_THROWS_EXCEPTION(LoadError, loader.resourceURL(QStringLiteral("//")));
    }

    // The file matches the second entry's digest but not the first's, and reading still fails: the
    // first entry for a path decides and later ones are not tried.
    void firstEntryDigestWins()
    {
        Bundle b;
        b.add(QStringLiteral("a.json"), "one", QStringLiteral("blankPage"), sha("two"));
        b.manifest.append(QJsonObject{{QStringLiteral("relativePath"), QStringLiteral("a.json")},
                                      {QStringLiteral("sha256"), sha("one")},
                                      {QStringLiteral("persona"), QStringLiteral("blankPage")}});
        QVERIFY_THROWS_EXCEPTION(LoadError, b.loader().fixtureData(QStringLiteral("a.json")));
    }

    // Each byte gives two digits in lower case: 00 stays 00, not 0.
    void digestText() { QCOMPARE(FixtureLoader::hexDigest(QByteArray::fromHex("00ff10")), QStringLiteral("00ff10")); }
};

QTEST_GUILESS_MAIN(tst_fixtures)
#include "tst_fixtures.moc"
