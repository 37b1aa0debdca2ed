/*
 * Checks the JSON form of ReclassificationTarget and of the two records that embed one,
 * PendingProposal and RuledOutHypothesis. Values travel through toJson, writeJson, json::parse and
 * fromJson and must come back equal. The decode table goes through json::tryDecode instead, which
 * reports rejected input as an empty optional.
 */
#include "core/JsonRead.h"
#include "model/discovery/PendingProposal.h"
#include "model/discovery/RuledOutHypothesis.h"

#include <QTest>

using namespace scrivet;

class TestReclassification : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void targetWritesOnlyPresentKeys()
    {
        // The initialisers run mode, type, objective, evidence; the first three are optional and
        // evidence is not.
        const ReclassificationTarget target{std::nullopt, std::nullopt, QStringLiteral("Win the grant"),
                                            QStringLiteral("She keeps naming the panel")};
        const QByteArray bytes = writeJson(target.toJson());
        // The exact bytes show that an absent mode and type leave no key behind, not even a null.
        QCOMPARE(bytes, QByteArray(R"({"proposedObjective":"Win the grant","evidence":"She keeps naming the panel"})"));
        const auto back = ReclassificationTarget::fromJson(json::parse(bytes));
        QCOMPARE(back, target);
        QVERIFY(!back.proposedMode && !back.proposedType);
    }

    void fullValuesRoundTrip()
    {
        // Mirrors the target in the test above: mode and type are set and the objective is absent,
        // so each optional is covered in both states.
        const ReclassificationTarget target{Mode::transactional, WritingType::coverLetter, std::nullopt, "e"};
        const PendingProposal proposal{target, 7, QStringLiteral("Is this really a letter?")};
        QCOMPARE(PendingProposal::fromJson(json::parse(writeJson(proposal.toJson()))), proposal);
        const RuledOutHypothesis ruledOut{target, 9};
        QCOMPARE(RuledOutHypothesis::fromJson(json::parse(writeJson(ruledOut.toJson()))), ruledOut);
    }

    void decodeRules_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("decodes");
        // An empty question is accepted; what counts is that the key exists, as the "no question"
        // row shows.
        QTest::newRow("evidence only") << QByteArray(
                                              R"({"target":{"evidence":"e"},"proposedAtTurn":1,"composedQuestion":""})")
                                       << true;
        QTest::newRow("nulls read as none")
            << QByteArray(R"({"target":{"evidence":"e","proposedMode":null},"proposedAtTurn":1,"composedQuestion":""})")
            << true;
        // An unknown name is not read as none, although null is. It fails the target and with it
        // the whole proposal.
        QTest::newRow("mode names no case")
            << QByteArray(
                   R"({"target":{"evidence":"e","proposedMode":"lyrical"},"proposedAtTurn":1,"composedQuestion":""})")
            << false;
        QTest::newRow("type names no case")
            << QByteArray(
                   R"({"target":{"evidence":"e","proposedType":"Letter"},"proposedAtTurn":1,"composedQuestion":""})")
            << false;
        QTest::newRow("target without evidence")
            << QByteArray(R"({"target":{"proposedMode":"narrative"},"proposedAtTurn":1,"composedQuestion":""})")
            << false;
        QTest::newRow("no question") << QByteArray(R"({"target":{"evidence":"e"},"proposedAtTurn":1})") << false;
        // A turn must be a whole number: 1.5 is refused, not cut down to 1.
        QTest::newRow("fractional turn")
            << QByteArray(R"({"target":{"evidence":"e"},"proposedAtTurn":1.5,"composedQuestion":""})") << false;
    }
    void decodeRules()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, decodes);
        QCOMPARE(json::tryDecode<PendingProposal>(text, PendingProposal::fromJson).has_value(), decodes);
    }
};

QTEST_GUILESS_MAIN(TestReclassification)
#include "tst_reclassification.moc"
