/*
 * Checks how VoiceDecisions turns into JSON bytes and back, and which damaged input it forgives.
 * The helpers build one richly filled value and its encoded bytes. Round-trip tests compare whole
 * values, while table-driven tests feed handwritten JSON to decode and name the expected outcome
 * as text. Some unreadable keys sink the whole decode and others fall back to their own default,
 * so a new key has to be placed in one of these groups. Smaller tests pin the JSON of a pair
 * answer, the spelling of verdict keys and the trimming of blind test giveaways.
 */
#include "core/JsonRead.h"
#include "core/ReferenceDate.h"
#include "model/voice/VoiceDecisions.h"

#include <QTest>

using namespace scrivet;

namespace {

using PairAnswer = VoiceDecisions::SittingProgress::PairAnswer;

// Fractions such as .5 and .25 are exact in binary and fall on whole milliseconds, so a date built
// here can be compared for equality after a round trip.
QDateTime at(double seconds)
{
    return ReferenceDate::fromSecondsSinceEpoch(seconds);
}

// Members get values that differ from their defaults, so one that is lost in encode or decode
// makes the comparison fail. The ids are random, which means two calls give unequal values: keep
// one result and compare against that.
VoiceDecisions fullDecisions()
{
    VoiceDecisions d;
    d.schemaVersion = 2;
    // The two entries use both key forms, "coolWarm|narrative" for an axis split by mode and plain
    // "plainOrnate" for one that is not.
    d.verdictOverrides = {{VoiceDecisions::verdictKey(VoiceAxis::coolWarm, Mode::narrative), VoiceVerdict::leave},
                          {VoiceDecisions::verdictKey(VoiceAxis::plainOrnate, std::nullopt), VoiceVerdict::work}};
    d.wonts = {"meeting-speak", "raised-voice"};
    d.activeGap = VoiceDecisions::GapState{VoiceAxis::hedgedCommitted, Mode::analytical,
                                           VoiceDecisions::GapState::Stage::mirror, true, at(800000000.5)};
    d.sitting.pairAnswers = {{"pair-1", PairAnswer{PairAnswer::Case::left, {}}}, {"pair-2", PairAnswer::own("Mine.")}};
    d.sitting.reserveQueue = {"reserve-plainOrnate"};
    d.sitting.paragraphs = {{"weekend", "It poured."}};
    d.sitting.smallPage = QStringLiteral("A pen.");
    d.sitting.paragraph = QStringLiteral("old");
    d.sitting.pages = {{"a", "b"}};
    d.sitting.pagesPassed = {"c"};
    d.sitting.refusalsDone = true;
    d.sitting.finishedAt = at(800000100);
    d.admired = {{QUuid::createUuid(), "A line.", "", at(800000200.25)}};
    VoiceDecisions::MirrorFinding finding;
    finding.axis = VoiceAxis::coolWarm;
    finding.projectID = QUuid::createUuid();
    finding.draftID = QUuid::createUuid();
    finding.draftVersion = 3;
    finding.pieceTitle = QStringLiteral("Ferry");
    finding.draftDate = at(800000300);
    finding.wrote = QStringLiteral("It was fine.");
    finding.others = {"Also fine."};
    finding.leftAlone = {{"Quiet line.", "It sets up the turn."}};
    finding.sampleID = QUuid::createUuid();
    d.pendingFinding = finding;
    d.introDismissed = true;
    d.lastLearned = VoiceDecisions::LearnedFrom{"Ferry", at(800000400)};
    d.modelReadSources = {"sample-X"};
    // The default is true, so only false shows that the stored value was really read back.
    d.briefTravels = false;
    d.blindTests = {{"weekend", at(800000500), true, QStringLiteral("too neat")}};
    return d;
}

// Dereferences the result unchecked, so pass a value that is known to encode.
QByteArray encoded(const VoiceDecisions &d)
{
    return *d.encode();
}

} // namespace

class TestVoiceDecisions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaults()
    {
        const auto empty = VoiceDecisions::decode("{}");
        QVERIFY(empty);
        QCOMPARE(*empty, VoiceDecisions{});
        QVERIFY(empty->briefTravels);
        QCOMPARE(empty->schemaVersion, 1);

        // Unset optional parts leave no key at all, while empty containers and plain flags are
        // written out. The last check closes the loop by decoding these bytes to the default value
        // again.
        const QByteArray bytes = encoded(VoiceDecisions{});
        QVERIFY(!bytes.contains("activeGap"));
        QVERIFY(!bytes.contains("pendingFinding"));
        QVERIFY(!bytes.contains("lastLearned"));
        QVERIFY(bytes.contains(R"("briefTravels":true)"));
        QVERIFY(bytes.contains(R"("blindTests":[])"));
        QVERIFY(bytes.contains(R"("verdictOverrides":{})"));
        QCOMPARE(VoiceDecisions::decode(bytes), std::optional(VoiceDecisions{}));
    }

    void fullValueRoundTrips()
    {
        const VoiceDecisions d = fullDecisions();
        QCOMPARE(VoiceDecisions::decode(encoded(d)), std::optional(d));
    }

    void onlyIntroDismissed()
    {
        VoiceDecisions expected;
        expected.introDismissed = true;
        // The unknown key "future" is ignored rather than failing the decode, and the keys that
        // are absent keep their defaults.
        QCOMPARE(VoiceDecisions::decode(R"({"introDismissed":true,"future":[1]})"), std::optional(expected));
    }

    // Keys that fail the whole value, and the four that fall back on their own.
    void tolerance_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("outcome");
        // The key is one that verdictKey produces, so it is the value "Work" that makes the decode
        // fail.
        QTest::newRow("unknown verdict") << QByteArray(R"({"verdictOverrides":{"plainOrnate":"Work"}})") << "fails";
        QTest::newRow("gap with unknown stage")
            << QByteArray(R"({"activeGap":{"axis":"coolWarm","stage":"asleep","confirmed":false,"updatedAt":1}})")
            << "fails";
        QTest::newRow("gap without confirmed")
            << QByteArray(R"({"activeGap":{"axis":"coolWarm","stage":"thread","updatedAt":1}})") << "fails";
        QTest::newRow("wonts not strings") << QByteArray(R"({"wonts":[1]})") << "fails";
        QTest::newRow("fractional schema version") << QByteArray(R"({"schemaVersion":1.5})") << "fails";
        QTest::newRow("admired without author")
            << QByteArray(R"({"admired":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","text":"t","addedAt":0}]})")
            << "fails";
        QTest::newRow("briefTravels as text") << QByteArray(R"({"briefTravels":"yes"})") << "fails";
        QTest::newRow("not an object") << QByteArray("[]") << "fails";
        // An explicit null counts as an absent key, even for a flag: briefTravels stays true here,
        // although the text "yes" fails in the row above.
        QTest::newRow("null keeps defaults")
            << QByteArray(R"({"briefTravels":null,"sitting":null,"wonts":null})") << "default";
        // One unreadable answer discards the sitting as a whole, so the valid refusalsDone beside
        // it is lost too. introDismissed is true in this and the following rows to tell a single
        // dropped part from a value that was reset completely.
        QTest::newRow("bad pair answer drops the sitting")
            << QByteArray(
                   R"({"introDismissed":true,"sitting":{"refusalsDone":true,"pairAnswers":{"pair-1":{"maybe":{}}}}})")
            << "introDismissed, default sitting";
        QTest::newRow("finding without draftID")
            << QByteArray(R"({"introDismissed":true,"pendingFinding":{"outcome":"confirmed","axis":"coolWarm",)"
                          R"("projectID":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","draftVersion":1,"pieceTitle":"p",)"
                          R"("draftDate":0,"choseIsWritersOwn":false,"others":[],"leftAlone":[]}})")
            << "introDismissed";
        // The round is dropped without failing the decode, which leaves blindTests empty as in the
        // default.
        QTest::newRow("round without spotted")
            << QByteArray(R"({"introDismissed":true,"blindTests":[{"sourceID":"weekend","date":0}]})")
            << "introDismissed";
        QTest::newRow("learned without date")
            << QByteArray(R"({"introDismissed":true,"lastLearned":{"title":"t"}})") << "introDismissed";
    }
    void tolerance()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, outcome);
        const auto decoded = VoiceDecisions::decode(text);
        if (outcome == u"fails") {
            QVERIFY(!decoded);
            return;
        }
        QVERIFY(decoded);
        VoiceDecisions expected;
        // A prefix test, because the sitting row has a longer outcome text. In the fallback rows
        // the damaged part must equal its default, so introDismissed is the one member to set.
        expected.introDismissed = outcome.startsWith(u"introDismissed");
        QCOMPARE(*decoded, expected);
    }

    void pairAnswers_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reads"); // "-" when it fails
        // An answer is an object whose single known key names the case and whose value is that
        // case's payload. "left" and "pass" carry an empty object, and "own" carries its sentence
        // under "_0".
        QTest::newRow("left") << QByteArray(R"({"left":{}})") << "left";
        QTest::newRow("pass") << QByteArray(R"({"pass":{}})") << "pass";
        QTest::newRow("own") << QByteArray(R"({"own":{"_0":"Mine."}})") << "own Mine.";
        // Unknown keys are not counted, so this still has one known case. The next row has two
        // known cases, which is ambiguous and fails.
        QTest::newRow("left with a stray key") << QByteArray(R"({"left":{},"x":{}})") << "left";
        QTest::newRow("left and right") << QByteArray(R"({"left":{},"right":{}})") << "-";
        QTest::newRow("own without sentence") << QByteArray(R"({"own":{}})") << "-";
        QTest::newRow("own with a number") << QByteArray(R"({"own":{"_0":3}})") << "-";
        QTest::newRow("payload not an object") << QByteArray(R"({"neither":true})") << "-";
        QTest::newRow("bare string") << QByteArray(R"("left")") << "-";
    }
    void pairAnswers()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, reads);
        const auto answer = json::tryDecode<PairAnswer>(text, PairAnswer::fromJson);
        QString got = QStringLiteral("-");
        // A failed decode leaves the "-" in place. Otherwise the case name is used, and for own
        // the sentence follows after a space: "own" and "Mine." give "own Mine.".
        if (answer) {
            got = rawValue(answer->answer);
            if (answer->answer == PairAnswer::Case::own)
                got += u' ' + answer->sentence;
        }
        QCOMPARE(got, reads);
    }

    void pairAnswerForms()
    {
        // Pins the exact bytes written, including the empty object for a case without a sentence.
        // A round trip alone would not notice if writer and reader changed together.
        QCOMPARE(writeJson(PairAnswer::own("Mine.").toJson()), QByteArray(R"({"own":{"_0":"Mine."}})"));
        QCOMPARE(writeJson(PairAnswer{PairAnswer::Case::left, {}}.toJson()), QByteArray(R"({"left":{}})"));
    }

    void verdictKeys_data()
    {
        QTest::addColumn<int>("axis");
        QTest::addColumn<int>("mode"); // -1 for none
        QTest::addColumn<QString>("key");
        // For axes like coolWarm the mode is part of the key, and a missing mode is spelled "all".
        // For plainOrnate and compressedUnfolded the key is the bare axis name, so a mode passed
        // along has no effect.
        QTest::newRow("register axis with mode")
            << int(VoiceAxis::coolWarm) << int(Mode::narrative) << "coolWarm|narrative";
        QTest::newRow("register axis without mode") << int(VoiceAxis::coolWarm) << -1 << "coolWarm|all";
        QTest::newRow("formalConversational")
            << int(VoiceAxis::formalConversational) << int(Mode::ambiguous) << "formalConversational|ambiguous";
        QTest::newRow("core axis ignores mode")
            << int(VoiceAxis::plainOrnate) << int(Mode::analytical) << "plainOrnate";
        QTest::newRow("core axis without mode") << int(VoiceAxis::compressedUnfolded) << -1 << "compressedUnfolded";
    }
    void verdictKeys()
    {
        QFETCH(int, axis);
        QFETCH(int, mode);
        QFETCH(QString, key);
        // Any negative number stands for no mode; the rest is cast straight to the enum.
        const std::optional<Mode> m = mode < 0 ? std::nullopt : std::optional(Mode(mode));
        QCOMPARE(VoiceDecisions::verdictKey(VoiceAxis(axis), m), key);
    }

    void giveaways()
    {
        VoiceDecisions d;
        // Three rounds give one giveaway: the first has no text, the second is blank once trimmed,
        // and "  rhythm \n" is trimmed to "rhythm".
        d.blindTests = {{"a", at(0), true, std::nullopt},
                        {"b", at(1), false, QStringLiteral("   ")},
                        {"c", at(2), true, QStringLiteral("  rhythm \n")}};
        QCOMPARE(d.blindTestGiveaways(), QStringList{"rhythm"});
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestVoiceDecisions)
#include "tst_voice_decisions.moc"
