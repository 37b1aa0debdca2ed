/*
 * Tests DraftHandoffService, which asks for a short note to go with a fresh draft. The message
 * builder and the reply parser are static and are checked row by row against exact strings. The
 * last test sends two requests through one service to a fake server, whose scripted replies are
 * used up in the order queued, and checks the parsed note, the request body and the mapping of an
 * error.
 */
#include "ServiceTesting.h"
#include "composition/services/DraftGenerator.h"
#include "composition/services/DraftHandoffService.h"

#include <QTest>

using namespace scrivet;
using namespace scrivet::testing;

using HandoffRequest = DraftHandoffService::Request;

class TestDraftHandoff : public QObject {
    Q_OBJECT

private slots:
    void userMessage_data()
    {
        QTest::addColumn<HandoffRequest>("request");
        QTest::addColumn<QString>("expected");
        // The paragraphs arrive as indices 2, 0, 1 and are printed sorted, labelled from 1. Seed
        // and harvest are absent, so their headings are too.
        QTest::newRow("no seed, no harvest, indices out of order")
            << HandoffRequest{WritingType::letter, QString(), {{2, "C"}, {0, "A"}, {1, "B"}}, std::nullopt}
            << "Writing type: Letter\n\nThe draft you just generated:\n[\u00B61] A\n[\u00B62] B\n[\u00B63] C";
        // Labels come from the index, not from the position in the list: 4 and 7 print as 5 and 8,
        // and the gap stays.
        QTest::newRow("numbers are indices plus one")
            << HandoffRequest{WritingType::letter, QString(), {{7, "H"}, {4, "E"}}, std::nullopt}
            << "Writing type: Letter\n\nThe draft you just generated:\n"
               "[\u00B65] E\n[\u00B68] H";
        // Only two fields are set. The angle and reader stakes still print with nothing after the
        // colon, while evidence and counter-position get no line.
        AnalyticalHarvest harvest;
        harvest.claimText = QStringLiteral("X");
        harvest.narrativeSummary = QStringLiteral("Y");
        QTest::newRow("seed and harvest")
            << HandoffRequest{WritingType::memoir, "Retired teacher.", {{0, "A"}}, DiscoveryHarvest{harvest}}
            << "Writing type: Memoir\n\nWriter profile / seed:\nRetired teacher.\n\nDiscovery material the draft was "
               "built from:\nMode: analytical\nClaim: X\nDistinctive angle: \nReader stakes: \nNarrative summary: Y\n\n"
               "The draft you just generated:\n[\u00B61] A";
    }

    void userMessage()
    {
        QFETCH(HandoffRequest, request);
        QFETCH(QString, expected);
        QCOMPARE(DraftHandoffService::userMessage(request), expected);
    }

    void parseHandoff_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<std::optional<QString>>("expected");
        using O = std::optional<QString>;
        QTest::newRow("blank lines around")
            << "<handoff>\n\n  I led with the night shift.\n\n</handoff>" << O("I led with the night shift.");
        // Without a closing tag there is no pair to unwrap, so the whole reply is returned
        // trimmed, opening tag included.
        QTest::newRow("no closing tag") << "  <handoff>I led with it. " << O("<handoff>I led with it.");
        QTest::newRow("empty pair") << "<handoff> \n </handoff>" << O();
        // An empty pair decides the result: the text around it isn't used as a substitute, unlike
        // a reply with no tags at all.
        QTest::newRow("pair is empty, text around") << "Note: <handoff></handoff> more" << O();
        QTest::newRow("no tags") << "I led with it." << O("I led with it.");
        QTest::newRow("blank") << " \n" << O();
    }

    void parseHandoff()
    {
        QFETCH(QString, reply);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(DraftHandoffService::parseHandoff(reply), expected);
    }

    // The first call gets the note and the second the 401, which must surface as unauthorized.
    void throughTheServer()
    {
        ApiClientHarness harness;
        harness.server.enqueue(ScriptedReply::message(QStringLiteral("<handoff>I led with the shift.</handoff>")));
        harness.server.enqueue(ScriptedReply::error(401, QStringLiteral("authentication_error"), QStringLiteral("No")));
        DraftHandoffService service(harness.client);
        const HandoffRequest request{
            WritingType::coverLetter, QStringLiteral("Nurse."), {{0, QStringLiteral("A.")}}, {}};
        const auto note = service.generateHandoff(request);
        QVERIFY(awaitFuture(note));
        QCOMPARE(note.result(), std::optional(QStringLiteral("I led with the shift.")));
        // Takes the first recorded request, the one that succeeded.
        QCOMPARE(harness.server.requests().front().jsonBody(),
                 wholeBody(600, DraftHandoffService::systemPrompt(), DraftHandoffService::userMessage(request)));
        QVERIFY(DraftHandoffService::systemPrompt().startsWith(
            QStringLiteral("You are the writer's mentor. You have just handed the writer a first")));
        const auto failed = service.generateHandoff(request);
        QVERIFY(awaitFuture(failed));
        QCOMPARE(futureError(failed)->kind(), LLMError::Kind::unauthorized);
    }
};

QTEST_GUILESS_MAIN(TestDraftHandoff)
#include "tst_draft_handoff.moc"
