/*
 * Checks how a quality signal and its parts, the routing, the resolution of a proposal and the
 * amended state, are read from JSON and written back. A choice between cases is an object whose
 * key names the case, with the payload inside it. Most tests feed in text and look only at whether
 * it decodes, and the round trip builds a full signal and compares it after writing and reading.
 * Bad input shows up as an empty optional from tryDecode().
 */
#include "core/JsonRead.h"
#include "model/discovery/QualitySignal.h"

#include <QTest>

using namespace scrivet;

namespace {

// These are the required keys other than routing, written without braces so that signalWith() can
// join them to the part under test.
const QByteArray minimalTail = R"("satisfiedBeats":[],"beatSatisfactionUpdates":[],"contradictions":[],)"
                               R"("confidenceLevel":0.5,"materialShape":[])";

// The members go in without a trailing comma and must not be empty, since a comma is added after
// them. The routing key has to be among them, as the tail does not supply it.
QByteArray signalWith(const QByteArray &members)
{
    return "{" + members + "," + minimalTail + "}";
}

std::optional<QualitySignal> decodeSignal(const QByteArray &text)
{
    return json::tryDecode<QualitySignal>(text, QualitySignal::fromJson);
}

} // namespace

class TestQualitySignal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void routing_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reads"); // "-" when it fails
        QTest::newRow("proceed") << QByteArray(R"({"proceed":{}})") << "proceed";
        // A key that names no case is skipped, but the next row has two keys that both name cases,
        // and that fails because neither can be preferred.
        QTest::newRow("proceed with a stray key") << QByteArray(R"({"proceed":{},"note":1})") << "proceed";
        QTest::newRow("two cases") << QByteArray(R"({"proceed":{},"probe":{"_0":"claim"}})") << "-";
        QTest::newRow("probe") << QByteArray(R"({"probe":{"_0":"claim"}})") << "probe claim";
        // The probe's payload sits under "_0". It must be there, and it must name a known beat, so
        // "thesis" in the next row fails as well.
        QTest::newRow("probe without payload") << QByteArray(R"({"probe":{}})") << "-";
        QTest::newRow("probe of no beat") << QByteArray(R"({"probe":{"_0":"thesis"}})") << "-";
        // Evidence alone is enough for a target, and its other fields may be left out.
        QTest::newRow("reclassify") << QByteArray(R"({"reclassify":{"target":{"evidence":"e"}}})") << "reclassify";
        QTest::newRow("reclassify without target") << QByteArray(R"({"reclassify":{}})") << "-";
        // Skipping unknown keys leaves nothing here to choose from, so the text fails instead of
        // falling back to proceed.
        QTest::newRow("no case") << QByteArray(R"({"note":{}})") << "-";
        QTest::newRow("case not an object") << QByteArray(R"({"proceed":true})") << "-";
    }
    void routing()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, reads);
        const auto routing = json::tryDecode<QualitySignal::Routing>(text, QualitySignal::Routing::fromJson);
        // A failed decode keeps this dash, so one string comparison covers both failures and the
        // case that was read.
        QString got = QStringLiteral("-");
        if (routing) {
            // get_if gives null when the variant holds another case, so the beat is only read for
            // a probe. Whatever is neither a probe nor a reclassify is reported as proceed.
            if (auto probe = std::get_if<QualitySignal::Routing::Probe>(&routing->next))
                got = "probe " + rawValue(probe->beat);
            else if (std::holds_alternative<QualitySignal::Routing::Reclassify>(routing->next))
                got = "reclassify";
            else
                got = "proceed";
        }
        QCOMPARE(got, reads);
    }

    void resolution_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("confirm") << QByteArray(R"({"confirm":{}})") << true;
        // The newState key is required but may be an empty object, which amends nothing. The next
        // row leaves the key out and fails.
        QTest::newRow("amend that changes nothing") << QByteArray(R"({"amend":{"newState":{}}})") << true;
        QTest::newRow("amend without newState") << QByteArray(R"({"amend":{}})") << false;
        QTest::newRow("confirm and reject") << QByteArray(R"({"confirm":{},"reject":{}})") << false;
        // One unknown modifier fails the whole resolution and is not just dropped from the set.
        QTest::newRow("unknown modifier") << QByteArray(R"({"amend":{"newState":{"modifiers":["loud"]}}})") << false;
    }
    void resolution()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, decodes);
        QCOMPARE(json::tryDecode<ProposalResolution>(text, ProposalResolution::fromJson).has_value(), decodes);
    }

    void emptyAmendedStateReadsAllNone()
    {
        QCOMPARE(AmendedState::fromJson(json::parse("{}")), AmendedState{});
        // Unset fields are left out altogether, not written as null, so an empty state is exactly
        // two braces.
        QCOMPARE(writeJson(AmendedState{}.toJson()), QByteArray("{}"));
    }

    void fullSignalRoundTrips()
    {
        QualitySignal signal;
        // The target has a mode but no writing type, so the round trip covers both a set and an
        // unset optional field.
        signal.routing = {QualitySignal::Routing::Reclassify{{Mode::narrative, std::nullopt, "Tell the story", "e"}}};
        signal.satisfiedBeats = {BeatID::anchor, BeatID::texture};
        // The beat appears both as the map key and inside the value. The 0.7 has no exact binary
        // form, so the comparison at the end only holds if the writer keeps enough digits.
        signal.beatSatisfactionUpdates.emplace(BeatID::texture,
                                               BeatSatisfaction{BeatID::texture, true, 0.7, {{"sensory", true}}});
        signal.contradictions = {{Contradiction::Axis::type, "It reads like a speech"}};
        signal.insufficiencyReason = QStringLiteral("No place or time yet");
        signal.confidenceLevel = 0.75;
        signal.materialShape = {"draft-ready", "steering-signal"};
        signal.proposalResolution = ProposalResolution{
            ProposalResolution::Amend{{Mode::analytical, WritingType::proposal, "x",
                                       std::set<Modifier>{Modifier::performed, Modifier::artistic}}}};
        signal.deepeningPrompt = QStringLiteral("What did the room smell like?");
        QCOMPARE(decodeSignal(writeJson(signal.toJson())), std::optional(signal));
    }

    void optionalKeysLeftOutAndReadAsNone()
    {
        QualitySignal signal;
        signal.routing = {QualitySignal::Routing::Proceed{}};
        const QByteArray bytes = writeJson(signal.toJson());
        // The search is for the key name in the raw text, so a key written with a null value would
        // fail here too.
        QVERIFY(!bytes.contains("proposalResolution"));
        QVERIFY(!bytes.contains("insufficiencyReason"));
        QVERIFY(!bytes.contains("deepeningPrompt"));
        const auto back = decodeSignal(bytes);
        QVERIFY(back);
        QVERIFY(!back->proposalResolution && !back->insufficiencyReason && !back->deepeningPrompt);
    }

    void signalFailures_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("minimal") << signalWith(R"("routing":{"proceed":{}})") << true;
        // This text is spelled out in full because signalWith() would put the missing
        // confidenceLevel back.
        QTest::newRow("without confidence")
            << QByteArray(R"({"routing":{"proceed":{}},"satisfiedBeats":[],"beatSatisfactionUpdates":[],)"
                          R"("contradictions":[],"materialShape":[]})")
            << false;
        // The updates must come as an array, even when empty. An object keyed by beat name is
        // refused, although the entry inside it has its fields filled in.
        QTest::newRow("updates keyed by beat names")
            << QByteArray(R"({"routing":{"proceed":{}},"satisfiedBeats":[],"beatSatisfactionUpdates":)"
                          R"({"claim":{"beat":"claim","satisfied":true,"distinctiveness":1,"partial":{}}},)"
                          R"("contradictions":[],"confidenceLevel":0.5,"materialShape":[]})")
            << false;
        // One unknown name in a list fails the whole signal, and it is not skipped the way unknown
        // keys are.
        QTest::newRow("unknown satisfied beat")
            << QByteArray(R"({"routing":{"proceed":{}},"satisfiedBeats":["thesis"],"beatSatisfactionUpdates":[],)"
                          R"("contradictions":[],"confidenceLevel":0.5,"materialShape":[]})")
            << false;
        QTest::newRow("unknown contradiction axis")
            << QByteArray(
                   R"({"routing":{"proceed":{}},"satisfiedBeats":[],"beatSatisfactionUpdates":[],)"
                   R"("contradictions":[{"axis":"tone","signal":"s"}],"confidenceLevel":0.5,"materialShape":[]})")
            << false;
        // For optional keys null means the same as leaving the key out, whereas the required ones
        // cannot be left out.
        QTest::newRow("null optional keys")
            << signalWith(R"("routing":{"proceed":{}},"proposalResolution":null,"deepeningPrompt":null)") << true;
    }
    void signalFailures()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, decodes);
        QCOMPARE(decodeSignal(text).has_value(), decodes);
    }
};

QTEST_GUILESS_MAIN(TestQualitySignal)
#include "tst_quality_signal.moc"
