/*
 * Checks CritiqueSetup, which settles what a reading screen starts from: the sample list, the
 * seeded draft, the opening section, and whether the newest draft still wants a reading. SetupEnv
 * stores a piece and hands CritiqueSetup four callbacks onto its own fields, so a test changes a
 * field and the next call sees it. Readings are put into the store by hand through read(), without
 * a model call. ManifestFolder gives the sample loader a list to fail on. The table-driven tests
 * build a new SetupEnv for each row, so no seen reading or remembered section carries over.
 */
#include "CritiqueTestSupport.h"
#include "critique/core/CritiqueSetup.h"
#include "critique/engine/FixtureLoader.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "model/project/Prompt.h"

#include <QCryptographicHash>
#include <QtTest>

using namespace scrivet;
using namespace scrivet::test;

// A piece of the given kind with one draft, the set-up over it with a memory
// of its own, and the readings the test adds to the draft.
struct SetupEnv : CritiqueEnv {
    explicit SetupEnv(WritingType type = WritingType::personalEssay)
    {
        p = piece(threeParagraphs, type);
        newest = p->liveDrafts().first();
        // The callbacks capture this and look at the fields when called, so a test can set p to
        // null or point shown elsewhere after construction. The environment has to stay where it
        // was built.
        setup =
            std::make_unique<CritiqueSetup>(CritiqueSetup::Sources{[this] { return p; }, [this] { return newest; },
                                                                   [this] { return latest; }, [this] { return shown; }},
                                            memory);
    }

    // Stores a reading of the newest draft, whole or of one section; the context owns it. latest
    // and shown are left alone, so a test sets them itself when the set-up should get the reading
    // from there.
    CritiqueResult *read(bool section = false)
    {
        // Dates each reading a minute after the one before, so two of them don't share a time.
        clock().set(clock().now().addSecs(60));
        const QUuid id = newUuid();
        auto *reading = context().insert(std::make_unique<CritiqueResult>(id, CritiqueResult::Reading{}, clock().now(),
                                                                          CritiqueResult::resultsFileName(id)));
        reading->draft.set(newest);
        if (section)
            reading->setSectionScope(CritiqueSectionScope{QStringLiteral("Method"), 1, 2});
        context().save();
        return reading;
    }

    Project *p = nullptr;
    Draft *newest = nullptr;
    CritiqueResult *latest = nullptr;
    CritiqueResult *shown = nullptr;
    // Kept apart from CritiqueSectionMemory::shared(), so one row can't see what another
    // remembered; initialSection also checks that the shared one stays empty.
    std::shared_ptr<CritiqueSectionMemory> memory = std::make_shared<CritiqueSectionMemory>();
    std::unique_ptr<CritiqueSetup> setup;
};

// A folder holding only a manifest with the given bytes.
struct ManifestFolder {
    explicit ManifestFolder(const QByteArray &bytes)
    {
        QFile file(dir.filePath(QStringLiteral("fixtures-manifest.json")));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    // The loader is given just the path, and QTemporaryDir deletes the folder when it is
    // destroyed, so this object has to outlive the loading.
    FixtureLoader loader() const { return {dir.path(), QStringLiteral("fixtures-manifest"), QStringLiteral("json")}; }

    QTemporaryDir dir;
};

class tst_setup : public QObject {
    Q_OBJECT

private slots:
    // The shipped samples load once; loading them again tells nothing; a
    // broken list leaves no samples and the sentence saying why.
    void samples()
    {
        SetupEnv env;
        CritiqueSetup &setup = *env.setup;
        QSignalSpy changed(&setup, &CritiqueSetup::samplesChanged);
        setup.loadSamples(FixtureLoader());
        QCOMPARE(setup.samples().size(), 3);
        QCOMPARE(setup.sampleLoadError(), std::nullopt);
        setup.loadSamples(FixtureLoader());
        QCOMPARE(changed.count(), 1);

        ManifestFolder broken("{ not a list");
        setup.loadSamples(broken.loader());
        QVERIFY(setup.samples().isEmpty());
        QVERIFY(setup.sampleLoadError());
        QVERIFY(setup.sampleLoadError()->startsWith(QStringLiteral("Could not load samples: The list of samples")));
        QCOMPARE(changed.count(), 2);

        // The second list parses and gives the right checksum for its file, so neither of those is
        // what fails: the sample itself is, having an id and nothing else.
        const QByteArray file = R"({"id": "00000000-0000-4000-8000-00000000000A"})";
        ManifestFolder undecodable(R"([{"relativePath": "one.json", "persona": "polishing", "sha256": ")" +
                                   QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex() + R"("}])");
        QFile one(undecodable.dir.filePath(QStringLiteral("one.json")));
        QVERIFY(one.open(QIODevice::WriteOnly));
        one.write(file);
        // Closed before loading, as bytes still in QFile's buffer would be missing from what the
        // loader reads.
        one.close();
        setup.loadSamples(undecodable.loader());
        QVERIFY(setup.samples().isEmpty());
        QVERIFY(setup.sampleLoadError());
        QVERIFY(setup.sampleLoadError()->startsWith(QStringLiteral("Could not load samples: ")));
        QCOMPARE(changed.count(), 3);
    }

    // The newest draft's words, else the piece's seed text, with the
    // piece's kind (an unknown kind reads as an application); nothing
    // without words or a piece.
    void seededDraft_data()
    {
        QTest::addColumn<QString>("draftBody");
        QTest::addColumn<QString>("seedText");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("withPiece");
        QTest::addColumn<QString>("body");
        QTest::addColumn<WritingType>("type");
        const QString seed = QStringLiteral("Seeded.");
        const QString paper = QStringLiteral("academicPaper");
        QTest::newRow("the newest draft")
            << threeParagraphs << seed << paper << true << threeParagraphs << WritingType::academicPaper;
        QTest::newRow("a blank draft, the seed")
            << QStringLiteral("  \n") << seed << paper << true << seed << WritingType::academicPaper;
        QTest::newRow("an unknown kind") << QString() << seed << QStringLiteral("limerick") << true << seed
                                         << WritingType::studentApplication;
        // An empty body column marks a row that expects nothing at all; its type column is then
        // not compared.
        QTest::newRow("no words") << QString() << QStringLiteral(" ") << paper << true << QString()
                                  << WritingType::studentApplication;
        QTest::newRow("no piece") << threeParagraphs << seed << paper << false << QString()
                                  << WritingType::studentApplication;
    }
    void seededDraft()
    {
        QFETCH(QString, draftBody);
        QFETCH(QString, seedText);
        QFETCH(QString, kind);
        QFETCH(bool, withPiece);
        QFETCH(QString, body);
        QFETCH(WritingType, type);
        SetupEnv env;
        env.newest->body.set(draftBody);
        env.p->seedText.set(seedText);
        env.p->writingTypeRaw.set(kind);
        // Just the callback's answer changes. The draft with its words is still handed over, so
        // the row shows that a draft without a piece seeds nothing.
        if (!withPiece)
            env.p = nullptr;
        const std::optional<CritiqueSetup::SeededDraft> seeded = env.setup->seededDraft();
        if (body.isEmpty())
            QCOMPARE(seeded, std::nullopt);
        else
            QCOMPARE(seeded, (CritiqueSetup::SeededDraft{body, type}));
    }

    // The section a screen opens on, and the newest reading seen from then on.
    void initialSection_data()
    {
        QTest::addColumn<WritingType>("type");
        QTest::addColumn<bool>("streaming");
        QTest::addColumn<bool>("seen");
        QTest::addColumn<bool>("sectionShown");
        QTest::addColumn<std::optional<CritiqueSection>>("remembered");
        QTest::addColumn<CritiqueSection>("expected");
        const auto paper = WritingType::academicPaper;
        const auto essay = WritingType::personalEssay;
        const std::optional<CritiqueSection> none;
        const std::optional<CritiqueSection> rubric = CritiqueSection::rubric;
        const std::optional<CritiqueSection> reader = CritiqueSection::readerExperience;
        // The rows give an order of precedence. A running reading opens on the findings; a paper's
        // unseen reading opens on the rubric even with the reader section remembered; after that
        // the remembered section counts. A remembered rubric is followed for a paper but not for
        // an essay.
        QTest::newRow("a paper's unseen reading")
            << paper << false << false << false << reader << CritiqueSection::rubric;
        QTest::newRow("while a reading runs") << paper << true << false << false << reader << CritiqueSection::findings;
        QTest::newRow("a seen paper, nothing remembered")
            << paper << false << true << false << none << CritiqueSection::findings;
        QTest::newRow("a seen paper, the rubric remembered")
            << paper << false << true << false << rubric << CritiqueSection::rubric;
        QTest::newRow("an essay, the rubric remembered")
            << essay << false << false << false << rubric << CritiqueSection::findings;
        QTest::newRow("an essay, its reader remembered")
            << essay << false << false << false << reader << CritiqueSection::readerExperience;
        // The latest whole reading is still unseen and the reader section is remembered, yet the
        // section reading on show decides.
        QTest::newRow("a section reading shown")
            << paper << false << false << true << reader << CritiqueSection::findings;
    }
    void initialSection()
    {
        QFETCH(WritingType, type);
        QFETCH(bool, streaming);
        QFETCH(bool, seen);
        QFETCH(bool, sectionShown);
        QFETCH(std::optional<CritiqueSection>, remembered);
        QFETCH(CritiqueSection, expected);
        SetupEnv env(type);
        env.latest = env.read();
        env.shown = sectionShown ? env.read(true) : env.latest;
        // Has to come before chooseInitialSection, which marks the latest reading as seen itself:
        // the check below also holds in the rows that skip this call, and while a reading runs.
        if (seen)
            env.setup->noteSeen(env.latest->id());
        if (remembered)
            env.setup->rememberSection(*remembered);
        QCOMPARE(env.setup->chooseInitialSection(streaming), expected);
        QVERIFY(env.memory->seenReadings.contains(env.latest->id()));
        QVERIFY(CritiqueSectionMemory::shared()->seenReadings.isEmpty());
    }

    // A fresh screen reads only a newest draft without a reading.
    void newestDraftUnread()
    {
        SetupEnv env;
        QVERIFY(env.setup->newestDraftUnread());
        // latest stays null here, so the answer comes from the reading stored with the draft, and
        // a reading of one section is enough to count.
        env.read(true);
        QVERIFY(!env.setup->newestDraftUnread());
        env.newest = nullptr;
        QVERIFY(!env.setup->newestDraftUnread());
    }
};

// Runs under a QCoreApplication, without a GUI. The .moc include follows because a class with
// Q_OBJECT is defined in this .cpp.
QTEST_GUILESS_MAIN(tst_setup)
#include "tst_setup.moc"
