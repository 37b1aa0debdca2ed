/*
 * Checks the fields a draft starts with, the sentence that describes its version, the list of
 * visited phases kept as JSON text, and storage across a reopened store. Most slots work on a
 * Draft in memory; the last two open a store in a temporary directory because they depend on
 * files. Raw strings are set directly and then read through the typed accessors, so unknown or
 * broken stored values can be tried as well. All drafts take their times from one fixed clock.
 */
#include "model/project/Draft.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace scrivet;

class DraftTest : public QObject {
    Q_OBJECT

private:
    // No slot moves this clock, so times can be compared for equality, even after a draft has been
    // written and read back.
    ManualClock m_clock{QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc())};

private slots:
    void creation()
    {
        Draft draft(DraftKind::pastedDraft, QStringLiteral("Body"), 1, m_clock);
        QCOMPARE(draft.kind(), QStringLiteral("pastedDraft"));
        QCOMPARE(draft.draftKind(), DraftKind::pastedDraft);
        // Both times are taken from the clock at creation, so a new draft does not look edited.
        QCOMPARE(draft.createdAt(), draft.updatedAt());
        QVERIFY(!draft.notInMyVoice());
        QVERIFY(!draft.promptID() && !draft.mintTriggerRaw() && !draft.visitedPhasesRaw());
        QCOMPARE(label(DraftKind::skeleton), QStringLiteral("Skeleton"));
        QCOMPARE(label(DraftKind::fullDraft), QStringLiteral("Full draft"));
        QCOMPARE(label(DraftKind::pastedDraft), QStringLiteral("Pasted draft"));
    }

    void versionDescription_data()
    {
        QTest::addColumn<std::optional<QString>>("trigger");
        QTest::addColumn<qint64>("version");
        QTest::addColumn<QString>("description");
        // Without a trigger the version number decides: 1 gives "Initial draft." and 4 gives
        // "Snapshot taken."
        QTest::newRow("no trigger, first") << std::optional<QString>() << qint64(1) << "Initial draft.";
        QTest::newRow("no trigger, later") << std::optional<QString>() << qint64(4) << "Snapshot taken.";
        // A trigger string that is not recognised counts as no trigger, so version 1 still reads
        // as the initial draft.
        QTest::newRow("unknown trigger") << std::optional<QString>("autoSave") << qint64(1) << "Initial draft.";
        QTest::newRow("re-draft") << std::optional<QString>("reDraftFromConcept") << qint64(2)
                                  << "Re-drafted from Concept.";
        QTest::newRow("new version") << std::optional<QString>("startNewVersion") << qint64(2)
                                     << "Started a new version.";
        // A known trigger outranks the version number: this is version 1, yet it does not read
        // "Initial draft."
        QTest::newRow("snapshot") << std::optional<QString>("saveAsVersion") << qint64(1) << "Snapshot taken.";
        QTest::newRow("pre critique") << std::optional<QString>("preCritiqueAuto") << qint64(2)
                                      << "Snapshot before critique.";
        QTest::newRow("post critique") << std::optional<QString>("postCritiqueEdits") << qint64(2)
                                       << "Edits applied after critique.";
        QTest::newRow("final") << std::optional<QString>("markedFinal") << qint64(3) << "Made final.";
    }

    void versionDescription()
    {
        QFETCH(std::optional<QString>, trigger);
        QFETCH(qint64, version);
        QFETCH(QString, description);
        Draft draft(DraftKind::fullDraft, QString(), version, m_clock);
        // The constructor leaves the trigger empty, so it is set afterwards, and as a raw string
        // so that unknown values get in too.
        draft.mintTriggerRaw.set(trigger);
        QCOMPARE(draft.versionDescription(), description);
    }

    void visitedPhases_data()
    {
        QTest::addColumn<std::optional<QString>>("raw");
        QTest::addColumn<QList<Phase>>("phases");
        QTest::newRow("absent") << std::optional<QString>() << QList<Phase>{};
        // The repeat merges and the unknown name "drafting" is skipped, while the rest of the list
        // survives. A member that is not a string, as in the last row, empties the whole result
        // instead.
        QTest::newRow("repeats and unknown")
            << std::optional<QString>(R"(["assembly","drafting","assembly"])") << QList<Phase>{Phase::assembly};
        QTest::newRow("object") << std::optional<QString>(R"({"assembly":1})") << QList<Phase>{};
        QTest::newRow("number") << std::optional<QString>("3") << QList<Phase>{};
        QTest::newRow("not JSON") << std::optional<QString>("assembly") << QList<Phase>{};
        QTest::newRow("non-string member") << std::optional<QString>(R"(["assembly",2])") << QList<Phase>{};
    }

    void visitedPhases()
    {
        QFETCH(std::optional<QString>, raw);
        QFETCH(QList<Phase>, phases);
        const std::set<Phase> decoded = Draft::decodeVisitedPhases(raw);
        // The set is turned into a QList because the table column has that type; its order is that
        // of the Phase values, not of the text.
        QCOMPARE(QList<Phase>(decoded.begin(), decoded.end()), phases);
    }

    void encodingVisitedPhases()
    {
        QCOMPARE(Draft::encodeVisitedPhases({Phase::composition, Phase::discovery}),
                 QStringLiteral(R"(["composition","discovery"])"));
        // An empty set is encoded as no string at all, not as "[]", which matches the absent state
        // of a new draft.
        QVERIFY(!Draft::encodeVisitedPhases({}));
    }

    void markPhaseVisited()
    {
        Draft draft(DraftKind::fullDraft, QString(), 1, m_clock);
        // The spaces inside the brackets are deliberate: they would disappear if the text were
        // written again, so they show that marking a phase already present leaves the field alone.
        draft.visitedPhasesRaw.set(QStringLiteral(R"([ "discovery" ])"));
        draft.markPhaseVisited(Phase::discovery);
        QCOMPARE(draft.visitedPhasesRaw(), QStringLiteral(R"([ "discovery" ])"));
        // A new phase causes a rewrite in compact form. It comes out ahead of discovery although
        // it was added later, so the order of the list does not tell the order of visits.
        draft.markPhaseVisited(Phase::assembly);
        QCOMPARE(draft.visitedPhasesRaw(), QStringLiteral(R"(["assembly","discovery"])"));
        // An object is not a list of phases and reads as empty, so only the newly marked phase is
        // left afterwards.
        draft.visitedPhasesRaw.set(QStringLiteral("{}"));
        draft.markPhaseVisited(Phase::composition);
        QCOMPARE(draft.visitedPhasesRaw(), QStringLiteral(R"(["composition"])"));
    }

    void undecodableVisitedPhasesAreKeptBeforeTheyAreReplaced()
    {
        QTemporaryDir dir;
        // Declared after dir, so the context is destroyed before the temporary directory is
        // deleted.
        auto context = store::Context::open(dir.filePath(QStringLiteral("s.store")));
        auto *draft = context->insert(std::make_unique<Draft>(DraftKind::fullDraft, QString(), 1, m_clock));
        draft->visitedPhasesRaw.set(QStringLiteral("{\"assembly\":true}"));
        draft->markPhaseVisited(Phase::assembly);
        QCOMPARE(draft->visitedPhasesRaw(), QStringLiteral(R"(["assembly"])"));
        // The replaced text must end up as one file in the Undecodable folder beside the store,
        // which is why this slot needs a store on disk.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("Undecodable"))).entryList(QDir::Files).size(), 1);
    }

    void storedFieldsRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.store"));
        QUuid id;
        const QUuid prompt = QUuid::createUuid();
        {
            // The inner block ends this context before the same path is opened again, so the
            // values checked below come from the file and not from memory. The id is copied out
            // because the draft pointer is of no use after the block.
            auto context = store::Context::open(path);
            auto *draft =
                context->insert(std::make_unique<Draft>(DraftKind::skeleton, QStringLiteral("B"), 2, m_clock));
            draft->promptID.set(prompt);
            draft->registerBaseline.set(0.25);
            draft->parentVersion.set(1);
            draft->mintTriggerRaw.set(QStringLiteral("saveAsVersion"));
            draft->notInMyVoice.set(true);
            id = draft->id();
            QVERIFY(context->save());
        }
        auto context = store::Context::open(path);
        auto *draft = context->object<Draft>(id);
        QCOMPARE(draft->kind(), QStringLiteral("skeleton"));
        QCOMPARE(draft->promptID(), prompt);
        QCOMPARE(draft->registerBaseline(), 0.25);
        QCOMPARE(draft->parentVersion(), 1);
        QCOMPARE(draft->mintTrigger(), MintTrigger::saveAsVersion);
        QVERIFY(draft->notInMyVoice());
        QCOMPARE(draft->createdAt(), m_clock.now());
        // The draft was never given a project, and it must be storable and loadable without one.
        QVERIFY(!draft->project());
    }
};

QTEST_GUILESS_MAIN(DraftTest)
#include "tst_draft.moc"
