/*
 * Checks the project record from construction to deletion. The early tests work in memory: they
 * write raw strings, then read them through typed views that fall back to a default or to nothing
 * when the text matches no known value. The later tests use a store in a temporary directory, and
 * several reopen it or query it with plain SQL, so that results come from disk and not from
 * objects still in memory. Unknown strings must outlive such a trip, undecodable ledger bytes must
 * be copied before being overwritten, and deleting a project must take its owned records but leave
 * its tags.
 */
#include "PlainSql.h"
#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "model/project/Tag.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace scrivet;

namespace {

const QDateTime start(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc());

// Reads the clock twice a second apart, so createdAt and updatedAt differ.
class TickingClock final : public Clock {
public:
    // The first read gives the start time and the second gives one second later, so a test can
    // tell which of two timestamps was read first.
    QDateTime now() const override { return start.addSecs(m_reads++); }

private:
    mutable int m_reads = 0;
};

// The clock is a local that ends with this call, so a project made here must not depend on it
// afterwards.
std::unique_ptr<Project> newProject(QString seed = QStringLiteral("seed"))
{
    ManualClock clock(start);
    return std::make_unique<Project>(QStringLiteral("Title"), std::move(seed), std::nullopt, std::nullopt,
                                     Phase::discovery, clock);
}

} // namespace

class ProjectTest : public QObject {
    Q_OBJECT

private slots:
    void creation()
    {
        TickingClock clock;
        Project project(QStringLiteral("Why I teach"), QStringLiteral("  the seed\n"), std::nullopt, std::nullopt,
                        Phase::composition, clock);
        QVERIFY(!project.id().isNull());
        QCOMPARE(project.title(), QStringLiteral("Why I teach"));
        QCOMPARE(project.seedText(), QStringLiteral("  the seed\n"));
        QVERIFY(!project.formClassifierRaw());
        QVERIFY(!project.promptAnchor());
        QCOMPARE(project.writingTypeRaw(), QStringLiteral("studentApplication"));
        QCOMPARE(project.currentPhaseRaw(), QStringLiteral("composition"));
        QCOMPARE(project.createdAt(), start);
        // One second later means the constructor read the clock twice, with createdAt taken first.
        QCOMPARE(project.updatedAt(), start.addSecs(1));
        QVERIFY(!project.deletedAt() && !project.archivedAt() && !project.lengthClassRaw());
        QVERIFY(!project.writeWithMe() && !project.publicFacing() && !project.askedForReview());

        Project essay(QStringLiteral("t"), QString(), FormClassifier::essay, QStringLiteral("anchor"), Phase::discovery,
                      clock);
        QCOMPARE(essay.formClassifierRaw(), QStringLiteral("essay"));
        QCOMPARE(essay.promptAnchor(), QStringLiteral("anchor"));
    }

    void phaseView_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<Phase>("phase");
        QTest::newRow("assembly") << "assembly" << Phase::assembly;
        QTest::newRow("composition") << "composition" << Phase::composition;
        // Matching respects letter case, so this falls back to discovery as other unmatched text
        // does.
        QTest::newRow("capitalised") << "Assembly" << Phase::discovery;
        QTest::newRow("empty") << "" << Phase::discovery;
    }

    void phaseView()
    {
        QFETCH(QString, raw);
        QFETCH(Phase, phase);
        auto project = newProject();
        project->currentPhaseRaw.set(raw);
        QCOMPARE(project->currentPhase(), phase);
    }

    void optionalViews()
    {
        auto project = newProject();
        QVERIFY(!project->formClassifier() && !project->lengthClass() && !project->addresseeShape());
        QVERIFY(!project->mode() && !project->stakes() && !project->lastVisitedRoom());
        QCOMPARE(project->timePressure(), TimePressure::none);

        // These raw values mix known and unknown text. "sonnet" falls back to the default type,
        // "essay " fails on its trailing space, "low" reads as no time pressure and "Narrative"
        // fails on its capital.
        project->writingTypeRaw.set(QStringLiteral("sonnet"));
        project->formClassifierRaw.set(QStringLiteral("essay "));
        // Here "none" is a real stored choice: the view returns a value, unlike the absent shape
        // checked above.
        project->addresseeShapeRaw.set(QStringLiteral("none"));
        project->lengthClassRaw.set(QStringLiteral("long"));
        project->timePressureRaw.set(QStringLiteral("low"));
        project->stakesRaw.set(QStringLiteral("high"));
        project->modeRaw.set(QStringLiteral("Narrative"));
        QCOMPARE(project->writingType(), WritingType::studentApplication);
        QVERIFY(!project->formClassifier());
        QCOMPARE(project->addresseeShape(), AddresseeShape::none);
        QCOMPARE(project->lengthClass(), LengthClass::long_);
        QCOMPARE(project->timePressure(), TimePressure::none);
        QCOMPARE(project->stakes(), Stakes::high);
        QVERIFY(!project->mode());

        project->timePressureRaw.set(QStringLiteral("medium"));
        QCOMPARE(project->timePressure(), TimePressure::medium);
        project->setMode(Mode::reflective);
        QCOMPARE(project->modeRaw(), QStringLiteral("reflective"));
        // Clearing the mode makes the raw field absent again instead of storing some text for it.
        project->setMode(std::nullopt);
        QVERIFY(!project->modeRaw());
    }

    void lastVisitedRoom_data()
    {
        QTest::addColumn<std::optional<QString>>("raw");
        QTest::addColumn<std::optional<ProjectRoom>>("room");
        QTest::newRow("critique") << std::optional<QString>("critique") << std::optional(ProjectRoom::critique);
        QTest::newRow("concept") << std::optional<QString>("concept") << std::optional(ProjectRoom::concept_);
        QTest::newRow("assembly") << std::optional<QString>("assembly") << std::optional<ProjectRoom>();
        QTest::newRow("capitalised") << std::optional<QString>("Critique") << std::optional<ProjectRoom>();
        QTest::newRow("absent") << std::optional<QString>() << std::optional<ProjectRoom>();
    }

    void lastVisitedRoom()
    {
        QFETCH(std::optional<QString>, raw);
        QFETCH(std::optional<ProjectRoom>, room);
        auto project = newProject();
        project->lastVisitedRoomRaw.set(raw);
        QCOMPARE(project->lastVisitedRoom(), room);
    }

    void modifiersView()
    {
        auto project = newProject();
        QVERIFY(project->modifiers().empty());
        // Empty pieces between and around the commas are skipped.
        project->modifiersRaw.set(QStringLiteral(",performed,,artistic,"));
        QCOMPARE(project->modifiers(), (std::set<Modifier>{Modifier::performed, Modifier::artistic}));
        // Pieces are not trimmed, so " artistic" with its leading space matches nothing and drops
        // out without affecting the other.
        project->modifiersRaw.set(QStringLiteral("performed, artistic"));
        QCOMPARE(project->modifiers(), std::set<Modifier>{Modifier::performed});
        // The set is given as performed, artistic but written as artistic,performed, so the stored
        // text does not depend on the order of insertion.
        project->setModifiers({Modifier::performed, Modifier::artistic});
        QCOMPARE(project->modifiersRaw(), QStringLiteral("artistic,performed"));
        project->setModifiers({});
        QCOMPARE(project->modifiersRaw(), QString(""));
        QVERIFY(project->modifiers().empty());
    }

    void authorshipLedgerView()
    {
        auto project = newProject();
        QCOMPARE(project->authorshipLedger(), AuthorshipLedger{});
        // A ledger object with no sentences key reads the same as an absent one.
        project->authorshipLedgerJSON.set(QByteArray(R"({"schemaVersion":1})"));
        QCOMPARE(project->authorshipLedger(), AuthorshipLedger{});
        AuthorshipLedger ledger;
        ledger.sentences = {QStringLiteral("a sentence.")};
        project->setAuthorshipLedger(ledger);
        QCOMPARE(project->authorshipLedger(), ledger);
    }

    void damagedLedgerBytesAreKeptBeforeTheyAreReplaced()
    {
        QTemporaryDir dir;
        auto context = store::Context::open(dir.filePath(QStringLiteral("scrivet.store")));
        auto *project = context->insert(newProject());
        // This JSON breaks off after a key, so it cannot be decoded. Reading it gives a default
        // ledger; the next write must first put these bytes in a file in the Undecodable directory
        // beside the store.
        project->authorshipLedgerJSON.set(QByteArray("{\"sentences\":"));
        QCOMPARE(project->authorshipLedger(), AuthorshipLedger{});
        project->setAuthorshipLedger(AuthorshipLedger{});
        const QStringList kept = QDir(dir.filePath(QStringLiteral("Undecodable"))).entryList(QDir::Files);
        // This check ends the test on a wrong count, so first() below is not called on an empty
        // list.
        QCOMPARE(kept.size(), 1);
        QFile copy(dir.filePath(QStringLiteral("Undecodable/") + kept.first()));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("{\"sentences\":"));
        // The comparison is by byte, so key order and compact spacing are part of what is checked.
        QCOMPARE(project->authorshipLedgerJSON(), QByteArray(R"({"schemaVersion":1,"sentences":[]})"));
        project->setAuthorshipLedger(AuthorshipLedger{}); // good bytes: no second copy
        QCOMPARE(QDir(dir.filePath(QStringLiteral("Undecodable"))).entryList(QDir::Files).size(), 1);
    }

    void rowWithOnlyIdAndTitleReadsTheDefaults()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("scrivet.store"));
        // Opening the store once creates its tables; the returned context is dropped at once,
        // before plain SQL adds a row.
        store::Context::open(path);
        const QUuid id = QUuid::createUuid();
        // The columns left out of this insert are what the test is about: the record must load
        // with defaults for them.
        QVERIFY(test::PlainSql(path).exec(QStringLiteral("INSERT INTO Project (id, title) VALUES (?, 'Bare')"),
                                          {uuidText(id)}));

        auto context = store::Context::open(path);
        Project *project = context->object<Project>(id);
        QVERIFY(project);
        QCOMPARE(project->title(), QStringLiteral("Bare"));
        QCOMPARE(project->writingTypeRaw(), QStringLiteral("studentApplication"));
        QCOMPARE(project->currentPhaseRaw(), QStringLiteral("discovery"));
        QCOMPARE(project->seedText(), QString(""));
        QVERIFY(!project->critiqueIncludesMechanics() && !project->writeWithMe() && !project->doorHypothesisFlag());
        QVERIFY(!project->publicFacing() && !project->askedForReview());
        QVERIFY(!project->modifiersRaw() && !project->authorshipLedgerJSON() && !project->deletedAt());
        QVERIFY(project->prompts().isEmpty() && project->drafts().isEmpty() && project->tags().isEmpty());
    }

    void unknownRawStringsSurviveTheStore()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("scrivet.store"));
        QUuid id;
        {
            // The inner block ends this context before the store is opened again, so the second
            // context has to load the project from disk. The id is copied out because the pointer
            // is not usable after the block.
            auto context = store::Context::open(path);
            auto *project = context->insert(newProject());
            project->writingTypeRaw.set(QStringLiteral("futureKind"));
            project->modifiersRaw.set(QStringLiteral("performed,futureModifier"));
            id = project->id();
            QVERIFY(context->save());
        }
        auto context = store::Context::open(path);
        auto *project = context->object<Project>(id);
        QCOMPARE(project->writingTypeRaw(), QStringLiteral("futureKind"));
        QCOMPARE(project->writingType(), WritingType::studentApplication);
        QCOMPARE(project->modifiersRaw(), QStringLiteral("performed,futureModifier"));
    }

    void deletingAProjectDeletesWhatItOwnsAndKeepsItsTags()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("scrivet.store"));
        ManualClock clock(start);
        // Identifiers carry over from one context to the next, where object pointers cannot.
        QUuid doomedId, keptId, firstTag, secondTag;
        {
            auto context = store::Context::open(path);
            auto *doomed = context->insert(newProject());
            auto *kept = context->insert(newProject());
            auto *a = context->insert(std::make_unique<Tag>(newUuid(), QStringLiteral("a"), TagColor::plum, start));
            auto *b = context->insert(std::make_unique<Tag>(newUuid(), QStringLiteral("b"), TagColor::blue, start));
            // The doomed project has both tags and the kept one shares the first, so after the
            // delete one tag has a project left and the other has none.
            doomed->tags.insert(a);
            doomed->tags.insert(b);
            kept->tags.insert(a);
            for (Project *p : {doomed, kept}) {
                auto *prompt = context->insert(
                    std::make_unique<Prompt>(QStringLiteral("Q"), std::nullopt, 0, Phase::discovery, p, clock));
                auto *draft =
                    context->insert(std::make_unique<Draft>(DraftKind::fullDraft, QStringLiteral("B"), 1, clock));
                draft->promptID.set(prompt->id());
                draft->project.set(p);
                auto *paragraph = context->insert(std::make_unique<Paragraph>(QStringLiteral("P"), 0, clock));
                paragraph->project.set(p);
            }
            QVERIFY(context->save());
            doomedId = doomed->id();
            keptId = kept->id();
            firstTag = a->id();
            secondTag = b->id();
        }
        {
            auto context = store::Context::open(path);
            auto *doomed = context->object<Project>(doomedId);
            QCOMPARE(doomed->tags().size(), 2);
            // The list is taken before the removal, so a paragraph can still be reached to see
            // that it was marked deleted before the save.
            const QList<Paragraph *> paragraphs = doomed->paragraphs();
            context->remove(doomed);
            QVERIFY(paragraphs.first()->isDeleted());
            // The tag's own list drops from two projects to one at once, without waiting for the
            // save.
            QCOMPARE(context->object<Tag>(firstTag)->projects().size(), 1);
            QVERIFY(context->save());
        }
        auto context = store::Context::open(path);
        QVERIFY(!context->object<Project>(doomedId));
        auto *kept = context->object<Project>(keptId);
        QCOMPARE(kept->prompts().size(), 1);
        QCOMPARE(kept->drafts().size(), 1);
        QCOMPARE(kept->paragraphs().size(), 1);
        // Fetching by type counts the whole store, which would also reveal records that lost their
        // project but were left behind.
        QCOMPARE(context->fetch<Prompt>().size(), 1);
        QCOMPARE(context->fetch<Draft>().size(), 1);
        QCOMPARE(context->fetch<Paragraph>().size(), 1);
        QCOMPARE(context->object<Tag>(firstTag)->projects(), QList<Project *>{kept});
        QVERIFY(context->object<Tag>(secondTag)->projects().isEmpty());
        // Every record type owned by a project, whoever declared it, lost its rows.
        for (const store::Entity *entity : store::registeredEntities()) {
            for (const store::ToOneDescriptor &owner : entity->toOnes()) {
                // Entities are compared by address, as a relation's target refers to the one
                // static description of its type.
                if (&owner.target() != &Project::staticEntity())
                    continue;
                // Table and column names cannot be bound as SQL parameters, so they are placed in
                // the text in quotes; the id is bound.
                const QString sql =
                    QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"%2\" = ?").arg(entity->name(), owner.name);
                QCOMPARE(test::PlainSql(path).integer(sql, {uuidText(doomedId)}), 0);
            }
        }
    }
};

QTEST_GUILESS_MAIN(ProjectTest)
#include "tst_project.moc"
