/*
 * Checks the ambient note service from request to result. The first test compares the user message
 * built from a Request with its full expected text; the others send a request through a client to
 * a scripted server and wait for the future. Replies must be queued before the service is called,
 * since the server answers from that queue. The harness is created before the service because the
 * service is built on its client.
 */
#include "ServiceTesting.h"
#include "composition/services/AmbientFeedbackService.h"

#include <QTest>

using namespace scrivet;
using namespace scrivet::testing;

using Request = AmbientFeedbackService::Request;

class TestAmbientFeedback : public QObject {
    Q_OBJECT

private slots:
    void userMessage_data()
    {
        QTest::addColumn<Request>("request");
        QTest::addColumn<QString>("expected");
        // Paragraph indexes start at 0 but the message counts from 1, so index 1 is shown as
        // paragraph 2.
        QTest::newRow("paragraph given") << Request{WritingType::memoir, "One.\n\nTwo.", 1, "Two.", "Parked."}
                                         << "WRITING TYPE: Memoir\n\nWHY I'M SPEAKING UP: Parked.\n\nTHE PARAGRAPH "
                                            "THEY'RE WORKING ON (paragraph 2):\nTwo.\n\nFULL DRAFT (for "
                                            "context):\nOne.\n\nTwo.";
        // Index 5 in a draft of one paragraph is still printed, as paragraph 6, and the missing
        // paragraph text becomes "(empty)".
        QTest::newRow("index beyond the draft") << Request{WritingType::memoir, "One.", 5, std::nullopt, "Cycling."}
                                                << "WRITING TYPE: Memoir\n\nWHY I'M SPEAKING UP: Cycling.\n\nTHE "
                                                   "PARAGRAPH THEY'RE WORKING ON (paragraph 6):\n(empty)\n\nFULL "
                                                   "DRAFT (for context):\nOne.";
        // An empty string gets the same "(empty)" as an absent paragraph. The empty draft gets no
        // such word: the message just ends after its heading.
        QTest::newRow("empty paragraph") << Request{WritingType::note, "", 0, "", "Parked."}
                                         << "WRITING TYPE: Note\n\nWHY I'M SPEAKING UP: Parked.\n\nTHE PARAGRAPH "
                                            "THEY'RE WORKING ON (paragraph 1):\n(empty)\n\nFULL DRAFT (for context):\n";
    }

    void userMessage()
    {
        QFETCH(Request, request);
        QFETCH(QString, expected);
        QCOMPARE(AmbientFeedbackService::userMessage(request), expected);
    }

    void throughTheServer_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("note");
        QTest::newRow("note") << "\n  The next move is the hard one.  \n"
                              << "The next move is the hard one.";
        // A reply of nothing but white space ends as an empty note, not as an error, so callers
        // have to expect an empty result.
        QTest::newRow("white space") << " \n\t "
                                     << "";
        // Trimming touches the outer white space; tags in the reply are passed on as they came.
        QTest::newRow("tags stay") << "<note>Hm.</note>"
                                   << "<note>Hm.</note>";
    }

    void throughTheServer()
    {
        QFETCH(QString, reply);
        QFETCH(QString, note);
        ApiClientHarness harness;
        harness.server.enqueue(ScriptedReply::message(reply));
        AmbientFeedbackService service(harness.client);
        const Request request{WritingType::speech, QStringLiteral("Draft."), 0, QStringLiteral("Draft."),
                              QStringLiteral("Parked.")};
        const auto future = service.generateAmbientNote(request);
        // The result is read only after this wait succeeds, as reading an unfinished future would
        // block.
        QVERIFY(awaitFuture(future));
        QCOMPARE(future.result(), note);
        // The expected body is built with the service's own prompt functions, so this pins the
        // shape, the limit of 256 and the absence of streaming, but not the wording. The rows of
        // userMessage and the check of the prompt's ending cover that.
        QCOMPARE(harness.server.requests().front().jsonBody(),
                 wholeBody(256, AmbientFeedbackService::systemPrompt(), AmbientFeedbackService::userMessage(request)));
        QVERIFY(AmbientFeedbackService::systemPrompt().endsWith(
            QStringLiteral("Output ONLY the comment text. No preamble like \"I noticed...\" or \"Scrivet here\". No "
                           "XML tags. No closing flourishes. Just the comment.")));
    }

    void errorPassesThrough()
    {
        ApiClientHarness harness;
        // Four overloaded replies are queued in all, so a client that tries again up to three
        // times meets the same error each time. The first one asks for a delay of 0.
        harness.server.enqueue(ScriptedReply::error(529, QStringLiteral("overloaded_error"), QStringLiteral("Busy"))
                                   .withHeader("retry-after", "0"));
        for (int i = 0; i < 3; ++i)
            harness.server.enqueue(
                ScriptedReply::error(529, QStringLiteral("overloaded_error"), QStringLiteral("Busy")));
        AmbientFeedbackService service(harness.client);
        // A default request is enough, because what is checked is the error and not the message
        // sent.
        const auto future = service.generateAmbientNote(Request{});
        QVERIFY(awaitFuture(future, 30000));
        // The error kind must reach the caller through the future unchanged, not be turned into an
        // empty note.
        QCOMPARE(futureError(future)->kind(), LLMError::Kind::overloaded);
    }
};

QTEST_GUILESS_MAIN(TestAmbientFeedback)
#include "tst_ambient_feedback.moc"
