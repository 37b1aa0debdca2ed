/*
 * Tests PassageFeedbackService, which asks for findings on a single passage. Message and system
 * prompt are compared with fixed text. A reply is then sent through a fake server to check both
 * directions of a call: the JSON body that went out and the findings read from what came back.
 */
#include "ServiceTesting.h"
#include "composition/services/PassageFeedbackService.h"

#include <QTest>

using namespace scrivet;
using namespace scrivet::testing;

class TestPassageFeedback : public QObject {
    Q_OBJECT

private slots:
    void userMessage()
    {
        // An empty note drops the whole note block, heading included. The second case supplies one
        // and also shows that studentApplication is presented as "Application".
        QCOMPARE(PassageFeedbackService::userMessage(WritingType::academicPaper, QStringLiteral("The road."), {}),
                 QStringLiteral("WRITING TYPE: Academic Paper\n\nPASSAGE:\nThe road."));
        QCOMPARE(PassageFeedbackService::userMessage(WritingType::studentApplication, QStringLiteral("The road."),
                                                     QStringLiteral("is this metaphor landing?")),
                 QStringLiteral("WRITING TYPE: Application\n\nPASSAGE:\nThe road.\n\nWRITER'S NOTE (their framing "
                                "for this request):\nis this metaphor landing?"));
    }

    void prompt()
    {
        const QString &prompt = PassageFeedbackService::systemPrompt();
        // Counted in UTF-16 units, so an em dash counts as one. An edit that alters the prompt's
        // length must update this number, even where the checks below still hold.
        QCOMPARE(prompt.size(), 1920);
        QVERIFY(prompt.startsWith(QStringLiteral("You are a thoughtful, perspective-taking reader.")));
        QVERIFY(prompt.endsWith(QStringLiteral("Categories beyond the four listed are not allowed.")));
        QVERIFY(prompt.contains(QStringLiteral("<finding number=\"1\" category=\"tonal\" quote=\"exact substring "
                                               "from the passage\">\n<summary>One sentence \u2014 what the "
                                               "observation is.</summary>")));
    }

    void throughTheServer_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("findings");
        // The second finding has neither number nor quote and still counts; only its
        // quotedSubstring stays empty.
        QTest::newRow("two findings")
            << "<finding number=\"4\" category=\"tonal\" quote=\"the road\"><summary>S</summary><reader_impact>R"
               "</reader_impact><recommendation>C</recommendation></finding>\n<finding category=\"audience\">"
               "<summary>S2</summary><reader_impact>R2</reader_impact><recommendation>C2</recommendation></finding>"
            << 2;
        // A reply without findings is a valid answer: the future finishes with an empty list.
        QTest::newRow("prose only") << "This passage works well." << 0;
        // Each finding is dropped for its own reason: the first has a category outside the known
        // ones, the second lacks a recommendation.
        QTest::newRow("unknown category and a missing part")
            << "<finding category=\"style\"><summary>S</summary><reader_impact>R</reader_impact><recommendation>C"
               "</recommendation></finding><finding category=\"tonal\"><summary>S</summary><reader_impact>R"
               "</reader_impact></finding>"
            << 0;
    }

    // 1024 tokens, the cached prompt and the message; the reply read with
    // the critique's finding parser.
    void throughTheServer()
    {
        QFETCH(QString, reply);
        QFETCH(int, findings);
        ApiClientHarness harness;
        harness.server.enqueue(ScriptedReply::message(reply));
        PassageFeedbackService service(harness.client);
        const auto future = service.generatePassageFeedback(WritingType::memoir, QStringLiteral("the road"), {});
        QVERIFY(awaitFuture(future));
        QCOMPARE(future.result().size(), findings);
        // front() and back() need a non-empty list, so the details are checked only for the row
        // that yields findings.
        if (findings == 2) {
            QCOMPARE(future.result().front().quotedSubstring, std::optional(QStringLiteral("the road")));
            QCOMPARE(future.result().back().quotedSubstring, std::optional<QString>());
            QCOMPARE(future.result().back().category, FindingCategory::audience);
        }
        QCOMPARE(harness.server.requests().front().jsonBody(),
                 wholeBody(1024, PassageFeedbackService::systemPrompt(),
                           PassageFeedbackService::userMessage(WritingType::memoir, QStringLiteral("the road"), {})));
    }
};

QTEST_GUILESS_MAIN(TestPassageFeedback)
#include "tst_passage_feedback.moc"
