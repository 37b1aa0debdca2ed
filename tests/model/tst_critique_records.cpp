/*
 * Checks critique results with their findings and confirmations: how fields read back, how lists
 * and small objects are kept as JSON text, how findings are ordered and grouped, and what a
 * deletion takes along. newReading builds the chain of project, draft and result, and the other
 * helpers make findings and confirmations to hang on it. A finding belongs either to a result or,
 * as a passage finding, directly to a project, and the deletion rules depend on that difference.
 * Tests of single fields use a result outside any store.
 */
#include "RecordStoreFixture.h"
#include "model/conversation/DiscussionQueueItem.h"
#include "model/critique/CritiqueConfirmation.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"

using namespace scrivet;
using namespace scrivet::test;
using namespace Qt::StringLiterals;

namespace {

// Plain pointers to records held by the store's context; the struct owns nothing. After a reload
// or reopen the records are fetched again by id.
struct Reading {
    Project *project;
    Draft *draft;
    CritiqueResult *result;
};

// Each call makes a project of its own, so two readings in one test share no draft and no result.
Reading newReading(RecordStore &store)
{
    Project *project = store.newProject();
    auto *draft = store.context().insert(std::make_unique<Draft>(DraftKind::fullDraft, u"Body"_s, 1, store.clock()));
    draft->project.set(project);
    // Made ahead of the record because the name of its results file is derived from the same id.
    const QUuid id = newUuid();
    CritiqueResult::Reading reading{u"Hook"_s, 3, u"It drifts."_s, u"The claim."_s, std::nullopt, 7.5};
    auto *result = store.context().insert(
        std::make_unique<CritiqueResult>(id, reading, store.clock().now(), CritiqueResult::resultsFileName(id)));
    result->draft.set(draft);
    return {project, draft, result};
}

// Returns the finding without an owner. The caller must link it to a critique or to a project, and
// that choice decides which deletion removes it.
CritiqueFinding *addFinding(RecordStore &store, qint64 number, const QDateTime &at,
                            FindingCategory category = FindingCategory::tonal)
{
    CritiqueFinding::Observation observation{
        number, category,    2, std::nullopt, u"Summary %1"_s.arg(number), u"Impact"_s, u"Recommendation"_s,
        80,     std::nullopt};
    return store.context().insert(std::make_unique<CritiqueFinding>(newUuid(), observation, at));
}

CritiqueConfirmation *addConfirmation(RecordStore &store, CritiqueResult *result)
{
    CritiqueConfirmation::Observation observation{1, 0, u"the door"_s, u"Strong opening."_s, u"Draws the reader in."_s};
    auto *confirmation =
        store.context().insert(std::make_unique<CritiqueConfirmation>(newUuid(), observation, store.clock().now()));
    confirmation->critique.set(result);
    return confirmation;
}

// Reduces findings to their numbers in the given order, so that one comparison checks both
// selection and order.
QList<qint64> numbers(const QList<CritiqueFinding *> &findings)
{
    QList<qint64> out;
    for (const CritiqueFinding *f : findings)
        out.append(f->number());
    return out;
}

} // namespace

class TestCritiqueRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newReadingReadsBackFromTheFile()
    {
        RecordStore store;
        Reading r = newReading(store);
        const QUuid id = r.result->id();
        auto *result = store.reload<CritiqueResult>(id);
        QVERIFY(result);
        // The path is the id's text plus ".json", with no folder in front.
        QCOMPARE(result->resultsFileRelativePath(), uuidText(id) + u".json"_s);
        QCOMPARE(result->disengagementParagraph(), std::optional<qint64>(3));
        QCOMPARE(result->numericScore(), std::optional(7.5));
        QCOMPARE(result->fullCritiqueCutOff(), false);
        QVERIFY(result->findings().isEmpty() && result->confirmations().isEmpty());
        // Everything the constructor was not given is absent, not an empty string or an empty
        // list.
        QVERIFY(!result->readinessRaw() && !result->readinessNote() && !result->rubricAssessmentJSON() &&
                !result->mechanicsJSON() && !result->requirementsAuditJSON() && !result->includedMechanics() &&
                !result->sectionScopeJSON() && !result->recipientJSON() && !result->recipientSimulation());
        // The typed getters must agree with the raw fields and report nothing as well.
        QVERIFY(!result->readiness() && !result->sectionScope() && !result->recipient());
        // The link was set from the result to the draft; here it is followed back the other way.
        QCOMPARE(result->draft()->critiques().size(), 1);
    }

    void readinessIsReadExactly()
    {
        CritiqueResult result;
        // Exact match again: the capital letter makes the value unknown, and no default is put in
        // its place.
        result.readinessRaw.set(u"Ready"_s);
        QVERIFY(!result.readiness());
        result.setReadiness(CritiqueReadiness::notYet);
        // The stored word is "not_yet" with an underscore, unlike the name of the enum case.
        QCOMPARE(result.readinessRaw(), std::optional(u"not_yet"_s));
        QCOMPARE(result.readiness(), std::optional(CritiqueReadiness::notYet));
        result.setReadiness(std::nullopt);
        QVERIFY(!result.readinessRaw());
    }

    void rubricAndMechanicsLists()
    {
        CritiqueResult result;
        // An empty list is stored as absent, so no rubric lines and never assessed look the same
        // when read.
        result.setRubricAssessment({});
        QVERIFY(!result.rubricAssessmentJSON());
        QVERIFY(!result.rubricAssessment());

        const CritiqueRubricLine line{u"c1"_s, u"Analysis"_s, u"Meets"_s, {4, 1}, u"Sound, a/b."_s, u""_s};
        result.setRubricAssessment({line});
        // The exact text is compared: keys in alphabetical order, the slash escaped, and the
        // paragraphs in the order given, 4 before 1, not sorted.
        QCOMPARE(
            *result.rubricAssessmentJSON(),
            uR"([{"evidence":"Sound, a\/b.","id":"c1","level":"Meets","name":"Analysis","nextLevel":"","paragraphs":[4,1]}])"_s);
        QCOMPARE(result.rubricAssessment(), std::optional(std::vector{line}));

        const CritiqueMechanicsItem item{1,     CritiqueMechanicsItem::Kind::grammar, 2, std::nullopt, u"q"_s, u"i"_s,
                                         u"f"_s};
        result.setMechanics({item});
        // The absent optional member is left out of the object altogether and is not written as
        // null.
        QCOMPARE(*result.mechanicsJSON(),
                 uR"([{"fix":"f","issue":"i","kind":"grammar","number":1,"paragraph":2,"quote":"q"}])"_s);
        QCOMPARE(result.mechanics(), std::optional(std::vector{item}));
        // One element that does not decode spoils the whole list.
        result.mechanicsJSON.set(uR"([{"number":1,"kind":"grammar","quote":"q","issue":"i","fix":"f"},)"
                                 uR"({"number":2,"kind":"spelling","quote":"q","issue":"i","fix":"f"}])"_s);
        QVERIFY(!result.mechanics());
        // Clears the broken text as well: the setter does not need to read the old value.
        result.setMechanics({});
        QVERIFY(!result.mechanicsJSON());
    }

    void auditScopeAndRecipient()
    {
        CritiqueResult result;
        result.setRequirementsAudit(Json::object({{u"isComplete"_s, true}, {u"createdAt"_s, 10.5}}));
        QCOMPARE(result.requirementsAuditJSON(), std::optional(uR"({"createdAt":10.5,"isComplete":true})"_s));
        // JSON has no way to write infinity, so the audit cannot be encoded. The field then ends
        // up absent and does not keep the audit stored just before.
        result.setRequirementsAudit(Json::object({{u"createdAt"_s, std::numeric_limits<double>::infinity()}}));
        QVERIFY(!result.requirementsAuditJSON());
        // Puts a value in first, as otherwise the field would already be absent and clearing it
        // would show nothing.
        result.setRequirementsAudit(Json::object({{u"isComplete"_s, false}}));
        result.setRequirementsAudit(std::nullopt);
        QVERIFY(!result.requirementsAuditJSON());

        const CritiqueSectionScope scope{u"Method"_s, 2, 5};
        result.setSectionScope(scope);
        QCOMPARE(result.sectionScope(), std::optional(scope));
        // Valid JSON, but with the title alone. A scope without its paragraph range is no scope.
        result.sectionScopeJSON.set(u"{\"title\":\"Method\"}"_s);
        QVERIFY(!result.sectionScope());

        // This field holds bytes, not a string like the others. Text that is not JSON reads as no
        // recipient and raises no error.
        result.recipientJSON.set("not json"_ba);
        QVERIFY(!result.recipient());
        result.setRecipient(std::nullopt);
        QVERIFY(!result.recipientJSON());
    }

    void findingsAndWriterMarks()
    {
        RecordStore store;
        Reading r = newReading(store);
        const QDateTime now = store.clock().now();
        // Inserted out of number order and all at the same time, so the time cannot decide the
        // order of the visible findings.
        for (qint64 n : {3, 1, 2}) {
            auto *finding = addFinding(store, n, now);
            finding->critique.set(r.result);
        }
        // This list is in the order of linking, 3, 1, 2. So at(1) is finding 1, at(2) is finding 2
        // and at(0) is finding 3.
        const QList<CritiqueFinding *> findings = r.result->findings();
        CritiqueFinding *first = findings.at(1);
        QCOMPARE(first->isPinned(), false);
        QVERIFY(!first->writerNote() && !first->dismissedAt() && !first->project());
        QCOMPARE(first->critique(), r.result);
        // Switched twice, so the pin must be back at false.
        first->isPinned.set(!first->isPinned());
        first->isPinned.set(!first->isPinned());
        QCOMPARE(first->isPinned(), false);
        findings.at(2)->dismissedAt.set(now);
        findings.at(0)->categoryRaw.set(u"Tonal"_s);

        r.result = store.reload<CritiqueResult>(r.result->id());
        // Finding 2 was dismissed and is left out; the other two are sorted by number. The full
        // list still holds three, so dismissing hides a finding and does not delete it.
        QCOMPARE(numbers(r.result->visibleFindings()), (QList<qint64>{1, 3}));
        QCOMPARE(r.result->findings().size(), 3);
        // The last visible one is finding 3, whose category text was set to "Tonal". The capital
        // makes it unknown, and an unknown category reads as structural.
        QCOMPARE(r.result->visibleFindings().last()->category(), FindingCategory::structural);
        QCOMPARE(r.result->visibleFindings().first()->category(), FindingCategory::tonal);
        QCOMPARE(r.result->visibleFindings().first()->confidenceScore(), std::optional<qint64>(80));
    }

    void passageGroupsAreDeterministic()
    {
        RecordStore store;
        Project *project = store.newProject();
        const QDateTime t0 = store.clock().now();
        // The run ids are new each time, so an order that rested on comparing ids would change
        // from one execution to the next.
        const QUuid runA = newUuid();
        const QUuid runB = newUuid();
        // One row for each finding: its number, its time in seconds after t0, and its run, absent
        // for a lone finding.
        struct FindingRow {
            qint64 number;
            qint64 secs;
            std::optional<QUuid> run;
        };
        // Stored order: B before A, both runs starting at t0; two lone findings.
        const std::vector<FindingRow> rows{{2, 5, runB}, {1, 0, runB},         {3, 0, runA},        {1, 1, runA},
                                           {2, 2, runA}, {9, 3, std::nullopt}, {8, 3, std::nullopt}};
        for (const FindingRow &s : rows) {
            auto *finding = addFinding(store, s.number, t0.addSecs(s.secs));
            finding->project.set(project);
            // The run id is what ties passage findings together; the project link alone does not
            // group them.
            finding->passageSessionID.set(s.run);
        }
        project = store.reload<Project>(project->id());
        const auto groups = CritiqueFinding::passageGroups(project->passageFindings());
        // Seven findings make two runs and two lone groups. Findings without a run are not thrown
        // together into one group.
        QCOMPARE(groups.size(), size_t(4));
        // A run starts at its earliest finding. For B that is finding 1 at 0 seconds, although its
        // finding at 5 seconds is stored first. A starts at 0 too, and the tie goes to the run
        // stored first.
        QCOMPARE(groups.at(0).sessionID, std::optional(runB));
        QCOMPARE(numbers(groups.at(0).findings), (QList<qint64>{1, 2}));
        QCOMPARE(groups.at(1).sessionID, std::optional(runA));
        // Inside a run the number decides and not the time: in A, finding 3 is the earliest and
        // still comes last.
        QCOMPARE(numbers(groups.at(1).findings), (QList<qint64>{1, 2, 3}));
        // Both lone findings have the same time, so they keep their stored order, 9 before 8.
        // Numbers do not count between groups.
        QCOMPARE(numbers(groups.at(2).findings), QList<qint64>{9});
        QCOMPARE(numbers(groups.at(3).findings), QList<qint64>{8});
        QVERIFY(!groups.at(2).sessionID && !groups.at(3).sessionID);
    }

    void deleteRules()
    {
        RecordStore store;
        Reading r = newReading(store);
        auto *finding = addFinding(store, 1, store.clock().now());
        finding->critique.set(r.result);
        addConfirmation(store, r.result);
        // Has the same number as the finding above but hangs on the project, with no critique, so
        // it must outlive the reading.
        auto *passage = addFinding(store, 1, store.clock().now());
        passage->project.set(r.project);
        // Queues the finding that is about to go with its reading, to show what becomes of the
        // queued item.
        DiscussionQueueItem::toggle(store.context(), *r.project, *finding, store.clock());
        const QUuid resultID = r.result->id();
        store.reopen();
        // The counts before the deletion make sure that the zeros below come from it and not from
        // rows that were never stored.
        QCOMPARE(store.rows(u"CritiqueFinding"_s), 2);
        QCOMPARE(store.rows(u"CritiqueConfirmation"_s), 1);

        // Deleting the reading takes its findings and confirmations, leaves the
        // passage finding and the queued item (whose id now names nothing).
        store.context().remove(store.context().object<CritiqueResult>(resultID));
        store.reopen();
        QCOMPARE(store.rows(u"CritiqueResult"_s), 0);
        QCOMPARE(store.rows(u"CritiqueFinding"_s), 1);
        QCOMPARE(store.rows(u"CritiqueConfirmation"_s), 0);
        QCOMPARE(store.rows(u"DiscussionQueueItem"_s), 1);
        const auto items = store.context().fetch<DiscussionQueueItem>();
        QVERIFY(items.first()->sourceFindingID());
        // The item keeps the id of the deleted finding, so a lookup by it can return null and
        // callers must check for that.
        QVERIFY(!store.context().object<CritiqueFinding>(*items.first()->sourceFindingID()));

        // Deleting a draft takes its readings, and with them their findings.
        Reading second = newReading(store);
        // The passage finding of the first project is still stored, so this one brings the count
        // to two.
        addFinding(store, 1, store.clock().now())->critique.set(second.result);
        const QUuid draftID = second.draft->id();
        store.reopen();
        QCOMPARE(store.rows(u"CritiqueFinding"_s), 2);
        store.context().remove(store.context().object<Draft>(draftID));
        store.reopen();
        QCOMPARE(store.rows(u"CritiqueResult"_s), 0);
        // The draft took its result, and the result its finding; the one left is the passage
        // finding of the first project.
        QCOMPARE(store.rows(u"CritiqueFinding"_s), 1);
    }
};

// Runs without a GUI application, which is enough as these tests touch records and no widgets.
QTEST_GUILESS_MAIN(TestCritiqueRecords)
#include "tst_critique_records.moc"
