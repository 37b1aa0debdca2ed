/*
 * Checks beats, their JSON form and the depth signal computed from a map of them. One beat decodes
 * strictly, needing each key with the right type. A map is stored as a flat array of alternating
 * names and objects, and reading it gives an empty map when any part is bad, so callers can't tell
 * damage from emptiness by the result. The signal draws its level, count and mean from the
 * distinctiveness scores, not from the satisfied flags.
 */
#include "core/JsonRead.h"
#include "model/discovery/BeatMap.h"
#include "model/discovery/DiscoveryDepthSignal.h"

#include <QTest>

using namespace scrivet;

namespace {

BeatSatisfaction beat(BeatID id, double distinctiveness, bool satisfied = false, std::map<QString, bool> partial = {})
{
    // The struct takes satisfied before distinctiveness, the reverse of this helper's parameters.
    // Swapping them here would be easy to miss, since bool and double convert to each other.
    return BeatSatisfaction{id, satisfied, distinctiveness, std::move(partial)};
}

// Gives the scores to beats in the order of the enum's case list, so mapOf({0.9, 0.9}) fills the
// first two cases. It takes at most 13 values, one for each case.
BeatMap mapOf(std::initializer_list<double> distinctiveness)
{
    BeatMap map;
    int i = 0;
    for (double d : distinctiveness) {
        const BeatID id = allCases<BeatID>()[i++].value;
        map.emplace(id, beat(id, d));
    }
    return map;
}

} // namespace

class TestBeats : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rawStringsAreExactCamelCase_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("names");
        QTest::newRow("counterTension") << "counterTension" << true;
        QTest::newRow("throughLine") << "throughLine" << true;
        QTest::newRow("lower case") << "countertension" << false;
        QTest::newRow("display title") << "Counter-tension" << false;
        QTest::newRow("hyphenated") << "through-line" << false;
        QTest::newRow("capitalised") << "Claim" << false;
        QTest::newRow("empty") << "" << false;
    }
    void rawStringsAreExactCamelCase()
    {
        // The match is exact: a display title, another case or a hyphen names no beat, so stored
        // names can't be swapped for the titles shown to users.
        QFETCH(QString, raw);
        QFETCH(bool, names);
        QCOMPARE(enumFromRaw<BeatID>(raw).has_value(), names);
    }

    void displayTitles()
    {
        QCOMPARE(displayTitle(BeatID::counterTension), QStringLiteral("Counter-tension"));
        QCOMPARE(displayTitle(BeatID::throughLine), QStringLiteral("Through-line"));
        QCOMPARE(displayTitle(BeatID::anchor), QStringLiteral("Anchor"));
        QCOMPARE(displayTitle(BeatID::readiness), QStringLiteral("Readiness"));
        // The count together with the first and last case catches an added or dropped beat and a
        // changed end of the list, whose order mapOf relies on.
        QCOMPARE(std::size(RawEnum<BeatID>::cases), size_t(13));
        QCOMPARE(allCases<BeatID>()[0].value, BeatID::anchor);
        QCOMPARE(allCases<BeatID>()[12].value, BeatID::readiness);
    }

    void satisfactionRoundTrip()
    {
        // The partial map holds one true and one false member, so a lost or flipped flag breaks
        // the comparison.
        const BeatSatisfaction original = beat(BeatID::recipient, 0.8, true, {{"who", true}, {"knowledge", false}});
        const QJsonValue parsed = json::parse(writeJson(original.toJson()));
        QCOMPARE(BeatSatisfaction::fromJson(parsed), original);
    }

    void satisfactionRequiresEveryKey_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("decodes");
        // An empty partial object is enough, but the key itself must be there, as the next row
        // shows.
        QTest::newRow("complete, empty partial")
            << QByteArray(R"({"beat":"claim","satisfied":true,"distinctiveness":0.8,"partial":{}})") << true;
        QTest::newRow("no partial") << QByteArray(R"({"beat":"claim","satisfied":true,"distinctiveness":0.8})")
                                    << false;
        QTest::newRow("no distinctiveness") << QByteArray(R"({"beat":"claim","satisfied":true,"partial":{}})") << false;
        // The number 1 is not taken as true.
        QTest::newRow("partial member not a boolean")
            << QByteArray(R"({"beat":"claim","satisfied":true,"distinctiveness":0.8,"partial":{"who":1}})") << false;
        QTest::newRow("unknown beat") << QByteArray(
                                             R"({"beat":"thesis","satisfied":true,"distinctiveness":0.8,"partial":{}})")
                                      << false;
    }
    void satisfactionRequiresEveryKey()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, decodes);
        const auto value = json::tryDecode<BeatSatisfaction>(text, BeatSatisfaction::fromJson);
        QCOMPARE(value.has_value(), decodes);
    }

    void mapWritesAlternatingArray()
    {
        QCOMPARE(beatMap::write({}), QByteArray("[]"));
        BeatMap map;
        map.emplace(BeatID::claim, beat(BeatID::claim, 0.5));
        // The beat's name appears twice, as the array element before the object and as the
        // object's own "beat" member. The scores 0.5 and 0.25 are exact in binary, so their text
        // is short and stable.
        QCOMPARE(beatMap::write(map),
                 QByteArray(R"(["claim",{"beat":"claim","satisfied":false,"distinctiveness":0.5,"partial":{}}])"));
        map.emplace(BeatID::texture, beat(BeatID::texture, 0.25, true, {{"sensory", true}}));
        QCOMPARE(beatMap::read(beatMap::write(map)), map);
    }

    void mapReadFailsAsAWhole_data()
    {
        const QByteArray claim = R"({"beat":"claim","satisfied":true,"distinctiveness":0.8,"partial":{}})";
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("entries");
        QTest::newRow("empty array") << QByteArray("[]") << 0;
        // An object is not the written form of a map with entries, but "{}" must read as empty
        // because write stores it for a map it can't encode.
        QTest::newRow("schema default object") << QByteArray("{}") << 0;
        QTest::newRow("one entry") << QByteArray("[\"claim\"," + claim + "]") << 1;
        QTest::newRow("keyed object") << QByteArray("{\"claim\":" + claim + "}") << 0;
        // The trailing name has no object, and the good claim pair before it is discarded too.
        QTest::newRow("odd length") << QByteArray("[\"claim\"," + claim + ",\"tone\"]") << 0;
        QTest::newRow("one unknown beat among good ones")
            << QByteArray("[\"claim\"," + claim + ",\"thesis\"," + claim + "]") << 0;
        // The second object lacks partial, so its strict decoding fails and takes the valid first
        // entry with it.
        QTest::newRow("one entry lacking partial")
            << QByteArray(R"(["claim",)" + claim + R"(,"tone",{"beat":"tone","satisfied":true,"distinctiveness":1}])")
            << 0;
        QTest::newRow("not JSON") << QByteArray("[\"claim\",") << 0;
    }
    void mapReadFailsAsAWhole()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, entries);
        QCOMPARE(int(beatMap::read(text).size()), entries);
    }

    void mapLaterPairWins()
    {
        const QByteArray text = R"(["tone",{"beat":"tone","satisfied":false,"distinctiveness":0.1,"partial":{}},)"
                                R"("tone",{"beat":"tone","satisfied":true,"distinctiveness":0.9,"partial":{}}])";
        // Both pairs name tone; the map keeps one entry with the second pair's score of 0.9 and
        // its satisfied flag, so a repeated name is not an error.
        const BeatMap map = beatMap::read(text);
        QCOMPARE(int(map.size()), 1);
        QCOMPARE(map.at(BeatID::tone).distinctiveness, 0.9);
        QVERIFY(map.at(BeatID::tone).satisfied);
    }

    void mapThatCannotBeEncodedStoresSchemaDefault()
    {
        BeatMap map;
        // JSON has no form for NaN, so the whole map is written as the default, which reads back
        // as empty.
        map.emplace(BeatID::tone, beat(BeatID::tone, std::numeric_limits<double>::quiet_NaN()));
        QCOMPARE(beatMap::write(map), QByteArray("{}"));
    }

    void depth_data()
    {
        QTest::addColumn<BeatMap>("map");
        QTest::addColumn<int>("level");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<double>("mean");
        using L = DiscoveryDepthSignal::Level;
        QTest::newRow("empty") << BeatMap{} << int(L::shallow) << qint64(0) << 0.0;
        QTest::newRow("three at 0.7") << mapOf({0.7, 0.7, 0.7}) << int(L::sufficient) << qint64(3) << 0.7;
        // Each 0.6 counts as distinctive, so the bound includes 0.6, but a mean of 0.6 is too low
        // for sufficient.
        QTest::newRow("three at 0.6") << mapOf({0.6, 0.6, 0.6}) << int(L::emerging) << qint64(3) << 0.6;
        // A mean of 0.9 doesn't make up for having two distinctive beats instead of three.
        QTest::newRow("two at 0.9") << mapOf({0.9, 0.9}) << int(L::emerging) << qint64(2) << 0.9;
        // Just under the bound no beat counts, and the level drops to shallow although the mean is
        // nearly that of the emerging row above.
        QTest::newRow("none distinctive") << mapOf({0.59, 0.59, 0.59}) << int(L::shallow) << qint64(0) << 0.59;
        // The mean covers the weak beats too: (0.95 + 0.1 + 0.1) / 3 is about 0.383, with one beat
        // counted.
        QTest::newRow("low mean") << mapOf({0.95, 0.1, 0.1}) << int(L::shallow) << qint64(1) << (1.15 / 3.0);
    }
    void depth()
    {
        QFETCH(BeatMap, map);
        QFETCH(int, level);
        QFETCH(qint64, count);
        QFETCH(double, mean);
        const DiscoveryDepthSignal signal = DiscoveryDepthSignal::from(map);
        QCOMPARE(int(signal.level), level);
        QCOMPARE(signal.distinctiveBeatCount, count);
        // Summing and dividing doubles may miss the written value in the last digits, hence a
        // tolerance.
        QVERIFY(qAbs(signal.aggregateDistinctiveness - mean) < 1e-9);
    }

    void depthIgnoresSatisfied()
    {
        // Both beats are marked satisfied below, yet scores of 0.2 must still give shallow.
        BeatMap satisfied = mapOf({0.2, 0.2});
        for (auto &[id, s] : satisfied)
            s.satisfied = true;
        QCOMPARE(DiscoveryDepthSignal::from(satisfied).level, DiscoveryDepthSignal::Level::shallow);
    }
};

QTEST_GUILESS_MAIN(TestBeats)
#include "tst_beats.moc"
