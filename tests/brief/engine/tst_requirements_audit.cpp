/*
 * Checks the audit that records how a draft meets the requirements of its brief: which
 * requirements are sent, how partial results build it up, and how it is stored as JSON and read
 * back. A hash of the draft body ties an audit to the text it was made for. sampleAudit supplies
 * the fixed value that the storage, merge and query tests compare against, so a change to it
 * reaches all three.
 */
#include "brief/engine/RequirementsAudit.h"
#include "brief/engine/RequirementsAuditPartial.h"
#include "core/ReferenceDate.h"

#include <QTest>
#include <QTimeZone>

using namespace scrivet;
using namespace Qt::StringLiterals;

using Requirement = BriefChecklist::Requirement;
using Status = RequirementsAudit::Status;
using LinkStatus = RequirementsAudit::LinkStatus;

namespace {

// Ids join the first letter of the group and a counter, so 60 in "Argument" are A0 to A59. Lists
// for groups with different first letters can therefore be put together without repeated ids.
std::vector<Requirement> requirementsIn(const QString &group, int count, bool formatting = false)
{
    std::vector<Requirement> found;
    for (int i = 0; i < count; ++i)
        found.push_back({group.left(1) + QString::number(i), group, u"Do %1."_s.arg(i), formatting});
    return found;
}

RequirementsAudit sampleAudit()
{
    RequirementsAudit audit;
    audit.requirements = {{u"R1"_s, u"Argument"_s, u"State a thesis."_s, false},
                          {u"R2"_s, u"Evidence"_s, u"Cite sources."_s, false},
                          {u"R3"_s, u"Argument"_s, u"Answer objections."_s, false}};
    audit.chain = {u"Question"_s, u"Claim"_s, u"Evidence"_s};
    // R9 names no requirement in the list, and R2 and R3 have no item. The queries test relies on
    // this gap between the requirements and the results.
    audit.items = {{u"R1"_s, Status::met, {0, 2}, u"Stated in the opening."_s},
                   {u"R9"_s, Status::thin, {}, u"Not asked for."_s}};
    audit.links = {{u"Question"_s, u"Claim"_s, LinkStatus::inferred, {1}, u"Implied."_s}};
    // The half second is deliberate: it shows that the stored time keeps its fraction.
    audit.createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0, 0, 500), QTimeZone::utc());
    audit.draftBodyHash = RequirementsAudit::hashBody(u"Body"_s);
    audit.stopReason = u"end_turn"_s;
    audit.isComplete = true;
    return audit;
}

} // namespace

class TestRequirementsAudit : public QObject {
    Q_OBJECT

private slots:
    void bodyHash_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("hash");
        // The expected hashes are written out because stored audits carry them: another algorithm
        // or length would stop an old audit from matching its own draft. An empty body has a hash
        // of 32 digits like any other.
        QTest::newRow("empty") << QString() << u"e3b0c44298fc1c149afbf4c8996fb924"_s;
        QTest::newRow("abc") << u"abc"_s << u"ba7816bf8f01cfea414140de5dae2223"_s;
    }

    void bodyHash()
    {
        QFETCH(QString, body);
        QTEST(RequirementsAudit::hashBody(body), "hash");
        // Any change, even a trailing line break, gives another hash.
        QVERIFY(RequirementsAudit::hashBody(body + u'\n') != RequirementsAudit::hashBody(body));
    }

    void selection_data()
    {
        QTest::addColumn<std::vector<Requirement>>("requirements");
        QTest::addColumn<qsizetype>("sent");
        QTest::addColumn<qint64>("skipped");

        // Sixty is the most that is sent, and at exactly 60 nothing is skipped.
        QTest::newRow("60 plain") << requirementsIn(u"Argument"_s, 60) << qsizetype(60) << qint64(0);
        std::vector<Requirement> withFormatting = requirementsIn(u"Argument"_s, 60);
        for (const Requirement &r : requirementsIn(u"Format"_s, 5, true))
            withFormatting.push_back(r);
        // The list holds 65 entries, but the 5 formatting ones are neither sent nor counted as
        // skipped, so the limit is not passed.
        QTest::newRow("formatting never counts") << withFormatting << qsizetype(60) << qint64(0);
        std::vector<Requirement> governed = requirementsIn(u"Argument"_s, 40);
        for (const Requirement &r : requirementsIn(u"Self-Check list"_s, 21))
            governed.push_back(r);
        // 40 and 21 make 61, one over the limit, so only the 21 in the self-check group are sent
        // and the other 40 are counted as skipped. The name of the group alone decides this.
        QTest::newRow("61 with a self-check group") << governed << qsizetype(21) << qint64(40);
        std::vector<Requirement> manyGoverning = requirementsIn(u"Governing rules"_s, 70);
        // The limit also holds for governing groups: of 70, 60 are sent and 10 are skipped.
        QTest::newRow("70 governing") << manyGoverning << qsizetype(60) << qint64(10);
        // Kept as it stands: past 60 with no governing group, nothing is sent.
        QTest::newRow("61 ungoverned") << requirementsIn(u"Argument"_s, 61) << qsizetype(0) << qint64(61);
    }

    void selection()
    {
        QFETCH(std::vector<Requirement>, requirements);
        BriefChecklist checklist;
        checklist.requirements = requirements;
        const RequirementsAudit::Selection selection = RequirementsAudit::selectRequirements(checklist);
        // QTEST needs the same type as the column, hence the conversion from the size of the
        // vector.
        QTEST(qsizetype(selection.requirements.size()), "sent");
        QTEST(selection.skipped, "skipped");
        QVERIFY(std::none_of(selection.requirements.begin(), selection.requirements.end(),
                             [](const Requirement &r) { return r.isFormatting; }));
    }

    void jsonRoundTrip()
    {
        RequirementsAudit audit = sampleAudit();
        QCOMPARE(RequirementsAudit::decoded(writeJson(audit.toJson(), {.sortedKeys = true})), audit);
        audit.stopReason.reset();
        audit.skippedRequirementCount = 3;
        // Sorted keys give the text a fixed order, which the check for "chain" at the very start
        // depends on.
        const QByteArray text = writeJson(audit.toJson(), {.sortedKeys = true});
        // An unset stop reason leaves its key out instead of writing a null.
        QVERIFY(!text.contains("stopReason"));
        QVERIFY(text.startsWith("{\"chain\":"));
        // Times are stored as seconds since the start of 2001 in UTC. 1 March 2026 is 9190 days
        // later, or 794016000 seconds; nine hours add 32400, and the half second follows.
        QVERIFY(text.contains("\"createdAt\":794048400.5"));
        QCOMPARE(RequirementsAudit::decoded(text), audit);
    }

    void unreadableJson_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        // Each row spoils one spot in valid JSON: a status in the wrong case or unknown, or a
        // renamed key that leaves a required one missing.
        QTest::newRow("status in capitals") << "\"status\":\"met\""_ba
                                            << "\"status\":\"Met\""_ba;
        QTest::newRow("unknown link status") << "\"status\":\"inferred\""_ba
                                             << "\"status\":\"implied\""_ba;
        QTest::newRow("missing hash") << "\"draftBodyHash\""_ba
                                      << "\"draftBody\""_ba;
        QTest::newRow("missing chain") << "\"chain\""_ba
                                       << "\"chains\""_ba;
    }

    void unreadableJson()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QByteArray text = writeJson(sampleAudit().toJson(), {.sortedKeys = true});
        // Without this check, a row whose text no longer occurs would replace nothing and test an
        // intact audit.
        QVERIFY(text.contains(from));
        text.replace(from, to);
        // One bad value refuses the whole audit; no partly filled one is returned.
        QCOMPARE(RequirementsAudit::decoded(text), std::nullopt);
    }

    void applyingPartials()
    {
        RequirementsAudit audit;
        audit.apply(RequirementsAuditPartial::item({u"R1"_s, Status::missing, {}, u"First."_s}));
        audit.apply(RequirementsAuditPartial::item({u"R2"_s, Status::met, {1}, u"Second."_s}));
        // A second result for R1 replaces the first in its place, so there are still two items and
        // R1 stays at the front.
        audit.apply(RequirementsAuditPartial::item({u"R1"_s, Status::thin, {3}, u"Again."_s}));
        QCOMPARE(audit.items.size(), 2u);
        QCOMPARE(audit.items[0].reason, u"Again."_s);
        QCOMPARE(audit.item(u"R1"_s)->status, Status::thin);
        // Requirement ids match by exact case, unlike the step names of links below.
        QCOMPARE(audit.item(u"r1"_s), nullptr);

        audit.apply(RequirementsAuditPartial::link({u"Claim"_s, u"Evidence"_s, LinkStatus::missing, {}, u"A."_s}));
        // Both ends differ from the first link only in case and outer white space, so this
        // replaces that link instead of adding one.
        audit.apply(
            RequirementsAuditPartial::link({u" claim\t"_s, u"EVIDENCE "_s, LinkStatus::explicit_, {2}, u"B."_s}));
        QCOMPARE(audit.links.size(), 1u);
        QCOMPARE(audit.link(u"CLAIM"_s, u"evidence"_s)->status, LinkStatus::explicit_);

        // A completed partial carries a whole audit and replaces everything gathered so far,
        // including the item for R2, which the sample lacks.
        audit.apply(RequirementsAuditPartial::completed(sampleAudit()));
        QCOMPARE(audit, sampleAudit());
    }

    void queries()
    {
        const RequirementsAudit audit = sampleAudit();
        const std::map<Status, qint64> counts = audit.statusCounts();
        // The counts come from the items, so R9 is included, and a status that does not occur has
        // no entry instead of a zero.
        QCOMPARE(counts, (std::map<Status, qint64>{{Status::met, 1}, {Status::thin, 1}}));
        const std::vector<RequirementsAudit::RequirementGroup> groups = audit.groups();
        QCOMPARE(groups.size(), 2u);
        QCOMPARE(groups[0].group, u"Argument"_s);
        // R1 and R3 share a group although R2 stands between them in the list.
        QCOMPARE(groups[0].requirements.size(), 2u);
        QCOMPARE(groups[0].requirements[1].id, u"R3"_s);
        // Pairs join neighbouring steps, so three steps give two pairs and a single step gives
        // none.
        QCOMPARE(audit.chainPairs().size(), 2u);
        QCOMPARE(audit.chainPairs()[1], std::make_pair(u"Claim"_s, u"Evidence"_s));
        RequirementsAudit oneStep;
        oneStep.chain = {u"Claim"_s};
        QVERIFY(oneStep.chainPairs().empty());
    }
};

QTEST_GUILESS_MAIN(TestRequirementsAudit)
#include "tst_requirements_audit.moc"
