/*
 * Checks how narrative, analytical and transactional harvests are encoded under the key of their
 * mode, decoded again, and kept by a record in a store. Three builders supply one filled harvest
 * of each kind, and the slots change a field or a piece of the encoded text to reach the case they
 * need. Encoding can fail and gives optional bytes, and the record slots follow that outcome into
 * the stored field. Records are fetched again by id after each reload, so no pointer from before
 * it is used.
 */
#include "RecordStoreFixture.h"
#include "core/JsonRead.h"
#include "model/discovery/DiscoveryHarvestRecord.h"

#include <QTest>
#include <cmath>

using namespace scrivet;

namespace {

// Elements are numbered from 0, so threads({0.4}) gives a single "element 0". Scores are passed on
// unchecked, which lets the last two slots put in NaN and infinity.
std::vector<SurpriseThread> threads(std::initializer_list<double> scores)
{
    std::vector<SurpriseThread> result;
    int i = 0;
    for (double score : scores)
        result.push_back({QStringLiteral("element %1").arg(i++), score, QStringLiteral("why")});
    return result;
}

// Leaves cognitiveDetails and ruledOutDirections unset, and optionalListsAreLeftOutWhenNone
// depends on both being so.
NarrativeHarvest narrative()
{
    NarrativeHarvest h;
    h.anchorScene = QStringLiteral("The ferry, 6 a.m., March");
    // decodeFailures_data replaces "recurring" in the encoded text. With another shape here the
    // replacement would find nothing, and that row would decode after all.
    h.sceneShape = SceneShape::recurring;
    h.sensoryDetails = {"diesel", "gulls"};
    h.behavioralDetails = {"she counted coins"};
    h.internalStakes = QStringLiteral("whether I belonged");
    h.externalStakes = QStringLiteral("the last boat");
    h.objective = QStringLiteral("show the crossing");
    h.narrativeSummary = QStringLiteral("A crossing.");
    h.surpriseThreads = threads({0.4});
    return h;
}

AnalyticalHarvest analytical()
{
    AnalyticalHarvest h;
    h.claimText = QStringLiteral("Libraries are infrastructure.");
    h.claimSubtype = QStringLiteral("argument");
    // The data item is needed by the unknown evidence type row, which swaps the encoded "data" for
    // a word that does not decode.
    h.evidenceItems = {{EvidenceItem::EvidenceType::expertOpinion, "A librarian said so", true},
                       {EvidenceItem::EvidenceType::data, "Visits rose", false}};
    h.selfTension = QStringLiteral("I rarely go myself");
    h.distinctiveAngle = QStringLiteral("the heating");
    h.readerStakes = QStringLiteral("winter");
    h.narrativeSummary = QStringLiteral("An argument.");
    h.ruledOutDirections = {"nostalgia"};
    return h;
}

TransactionalHarvest transactional()
{
    TransactionalHarvest h;
    // The underscore in do_ is there because do is a C++ keyword. The know bucket is what two
    // later slots replace to make the bytes unreadable.
    h.intentBuckets = {IntentBucket::do_, IntentBucket::know};
    h.intentOutcome = QStringLiteral("a refund");
    h.recipientGrain = QStringLiteral("the shop's support desk");
    h.recipientRelationship = QStringLiteral("customer");
    h.recipientPriorities = QStringLiteral("the order number");
    h.substanceContent = QStringLiteral("a late lamp");
    h.toneWarmth = QStringLiteral("cool");
    h.inlineDraftVariants = QStringList{"Dear support, ..."};
    h.narrativeSummary = QStringLiteral("A complaint.");
    return h;
}

} // namespace

class TestDiscoveryHarvest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyCaseRoundTripsUnderItsModeKey()
    {
        // The two arrays run in parallel: harvests[i] has to report modes[i] and be encoded under
        // that mode's raw value.
        const DiscoveryHarvest harvests[] = {{narrative()}, {analytical()}, {transactional()}};
        const Mode modes[] = {Mode::narrative, Mode::analytical, Mode::transactional};
        for (int i = 0; i < 3; ++i) {
            const auto bytes = harvests[i].encode();
            QVERIFY(bytes);
            // The outer object has the mode as its key, and the harvest itself sits one level
            // deeper under "_0", as in {"narrative":{"_0":{...}}}.
            QVERIFY(bytes->startsWith("{\"" + rawValue(modes[i]).toUtf8() + "\":{\"_0\":{"));
            QCOMPARE(harvests[i].mode(), modes[i]);
            QCOMPARE(DiscoveryHarvest::decode(*bytes), std::optional(harvests[i]));
        }
    }

    void optionalListsAreLeftOutWhenNone()
    {
        NarrativeHarvest h = narrative();
        // An optional list that was never set loses its key, while one set to an empty list is
        // written as [], so the two states stay distinct in the bytes.
        QVERIFY(!DiscoveryHarvest{h}.encode()->contains("cognitiveDetails"));
        h.cognitiveDetails = QStringList{};
        QVERIFY(DiscoveryHarvest{h}.encode()->contains(R"("cognitiveDetails":[])"));
        // This list is written even when nobody filled it, so it does not follow the rule for
        // cognitiveDetails.
        QVERIFY(DiscoveryHarvest{h}.encode()->contains(R"("ruledOutDirections":[])"));
    }

    void topSurprise_data()
    {
        QTest::addColumn<QList<double>>("scores");
        QTest::addColumn<int>("top"); // -1 for none
        // On a tie the earlier thread wins: with 0.5, 0.9, 0.9 the answer is index 1, not 2.
        QTest::newRow("highest, earliest of equals") << QList<double>{0.5, 0.9, 0.9} << 1;
        QTest::newRow("first is highest") << QList<double>{0.9, 0.2} << 0;
        QTest::newRow("none") << QList<double>{} << -1;
    }
    void topSurprise()
    {
        QFETCH(QList<double>, scores);
        QFETCH(int, top);
        AnalyticalHarvest h = analytical();
        h.surpriseThreads.clear();
        for (int i = 0; i < scores.size(); ++i)
            h.surpriseThreads.push_back({QString::number(i), scores[i], "r"});
        const auto found = DiscoveryHarvest{h}.topSurpriseThread();
        QCOMPARE(found.has_value(), top >= 0);
        if (found)
            QCOMPARE(found->element, QString::number(top));
    }

    void decodeFailures_data()
    {
        const QByteArray good = *DiscoveryHarvest{narrative()}.encode();
        // The harvest object alone, without the mode key and "_0" around it. Rows below wrap it by
        // hand to build outer objects that encode would not produce.
        const QByteArray bare = writeJson(narrative().toJson());
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("stored form") << good << true;
        // QByteArray::replace changes the array in place, hence the copy of good in each row that
        // edits it.
        QTest::newRow("extra outer key ignored")
            << QByteArray(good).replace("{\"narrative\"", "{\"v\":1,\"narrative\"") << true;
        // One unreadable enum value makes the whole harvest fail to decode; nothing is dropped or
        // given a default.
        QTest::newRow("scene shape named moment") << QByteArray(good).replace("\"recurring\"", "\"moment\"") << false;
        QTest::newRow("bare harvest object") << bare << false;
        // An unknown extra key is ignored, but a second known mode key makes the text ambiguous
        // and it is refused.
        QTest::newRow("two case keys") << QByteArray("{\"narrative\":{\"_0\":" + bare +
                                                     "},\"analytical\":{\"_0\":" + bare + "}}")
                                       << false;
        QTest::newRow("case without _0") << QByteArray(R"({"narrative":{}})") << false;
        // The outer key decides which kind of harvest is read, so narrative fields under
        // "analytical" do not fit.
        QTest::newRow("wrong harvest shape under case")
            << QByteArray("{\"analytical\":{\"_0\":" + bare + "}}") << false;
        QTest::newRow("unknown intent bucket")
            << QByteArray(*DiscoveryHarvest{transactional()}.encode()).replace("\"know\"", "\"think\"") << false;
        QTest::newRow("unknown evidence type")
            << QByteArray(*DiscoveryHarvest{analytical()}.encode()).replace("\"data\"", "\"statistic\"") << false;
    }
    void decodeFailures()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, decodes);
        QCOMPARE(DiscoveryHarvest::decode(text).has_value(), decodes);
    }

    void recordKeepsTheHarvestInTheStore()
    {
        test::RecordStore store;
        Project *project = store.newProject();
        const QUuid promptID = QUuid::createUuid();
        const DiscoveryHarvest harvest{transactional()};
        // insert takes over the record and hands back a pointer to it; only the id is kept,
        // because the later steps look the record up afresh.
        const QUuid id = store.context()
                             .insert(std::make_unique<DiscoveryHarvestRecord>(harvest, Mode::transactional, promptID,
                                                                              project, store.clock()))
                             ->id();
        auto *record = store.reload<DiscoveryHarvestRecord>(QUuid(id));
        QVERIFY(record);
        QCOMPARE(record->harvest(), std::optional(harvest));
        QCOMPARE(record->modeRaw(), QStringLiteral("transactional"));
        QCOMPARE(record->promptID(), std::optional(promptID));
        // Holds only while the fixture's clock stands still between the insert and this line.
        QCOMPARE(record->createdAt(), store.clock().now());
        QVERIFY(record->harvestJSON()->startsWith("{\"transactional\":"));
        QCOMPARE(record->project()->discoveryHarvests().size(), 1);

        const QByteArray unreadable = QByteArray(*record->harvestJSON()).replace("\"know\"", "\"guess\"");
        // The edited text is still valid JSON but names an unknown bucket. After the reload
        // harvest() must be empty while the raw bytes remain exactly as they were set.
        record->harvestJSON.set(unreadable);
        record = store.reload<DiscoveryHarvestRecord>(QUuid(id));
        QVERIFY(!record->harvest());
        QCOMPARE(record->harvestJSON(), std::optional(unreadable));

        // Removing the project takes its harvest records with it, so the id must no longer lead
        // anywhere.
        store.context().remove(record->project());
        QVERIFY(!store.reload<DiscoveryHarvestRecord>(QUuid(id)));
    }

    void recordOfAHarvestThatCannotBeEncoded()
    {
        test::RecordStore store;
        NarrativeHarvest h = narrative();
        // JSON has no form for NaN, so encoding fails. The record is still created with its mode,
        // only without bytes, and the store must still accept it on save.
        h.surpriseThreads = threads({std::nan("")});
        auto *record = store.context().insert(std::make_unique<DiscoveryHarvestRecord>(
            DiscoveryHarvest{h}, Mode::narrative, std::nullopt, store.newProject(), store.clock()));
        QVERIFY(!record->harvestJSON());
        QVERIFY(!record->harvest());
        QCOMPARE(record->modeRaw(), QStringLiteral("narrative"));
        QVERIFY(store.context().save());
    }

    void harvestThatCannotBeEncodedGivesNoBytes()
    {
        NarrativeHarvest h = narrative();
        // Infinity has no JSON form either, and encode answers with an empty optional rather than
        // with altered or partial bytes.
        h.surpriseThreads = threads({std::numeric_limits<double>::infinity()});
        QVERIFY(!DiscoveryHarvest{h}.encode());
    }
};

QTEST_GUILESS_MAIN(TestDiscoveryHarvest)
#include "tst_discovery_harvest.moc"
