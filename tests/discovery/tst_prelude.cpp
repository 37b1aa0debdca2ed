/*
 * Checks how the prelude service asks the model for a writing mode and reads the answer. The
 * static steps are tested first without a network: building the user message and request, and
 * parsing the mode tag. The last two slots run the same steps through resolveMode against a
 * scripted server, where replies are queued before the call and the future is awaited before its
 * result or error is read. A reply with an unusable word gives narrative, while a reply without a
 * proper tag pair is an error.
 */
#include "ApiClientHarness.h"
#include "Awaiting.h"
#include "WholeRequest.h"
#include "discovery/DiscoveryDiagnostics.h"
#include "discovery/DiscoveryPreludeError.h"
#include "discovery/DiscoveryPreludeService.h"

#include <QRegularExpression>
#include <QTest>

using namespace scrivet;
using namespace scrivet::testing;

namespace {

// The error a parseMode call throws, if any.
std::optional<DiscoveryPreludeError> parseError(const QString &reply)
{
    // An empty result means that the reply parsed, so a comparison with an expected error then
    // fails. Another exception type is not caught here and would fail the test as an unexpected
    // exception.
    try {
        DiscoveryPreludeService::parseMode(reply);
    } catch (const DiscoveryPreludeError &error) {
        return error;
    }
    return std::nullopt;
}

// Turns whatever the future stored into a DiscoveryPreludeError, so tests can compare it by value.
// Callers await the future first.
template <typename T>
DiscoveryPreludeError preludeFailureOf(QFuture<T> future)
{
    try {
        // For a failed future this call rethrows the stored exception in this thread, which is
        // what lets the handler below pick it up with std::current_exception.
        future.waitForFinished();
    } catch (...) {
        return DiscoveryPreludeError::fromFailure(std::current_exception());
    }
    // Reached when the future succeeded. The made-up message matches no expected error, so the
    // calling test fails instead of passing by accident.
    return DiscoveryPreludeError::parseFailed(QStringLiteral("(it did not fail)"));
}

} // namespace

class TestPrelude : public QObject {
    Q_OBJECT

private slots:
    void userMessage_data()
    {
        QTest::addColumn<WritingType>("type");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expected");
        // Speech has its own question, which the message quotes back. The memoir row below gets
        // the general "Tell me a bit about it." instead, so the type changes two places in the
        // text.
        QTest::newRow("speech names the speech question")
            << WritingType::speech << QStringLiteral("My brother's wedding.")
            << QStringLiteral("Writing type: speech\n"
                              "Writer's answer to \"A speech \u2014 what's the occasion, and what do you want the room "
                              "to walk away with?\":\n"
                              "\"\"\"\nMy brother's wedding.\n\"\"\"\n\nClassify the mode.");
        // Blank lines and spaces around the answer go, but the line break within it stays. The
        // triple quotes therefore sit directly against the writer's first and last lines.
        QTest::newRow("another type, answer trimmed, inner lines kept")
            << WritingType::memoir << QStringLiteral("\n\n   The summer we moved.\nAll of it.  \n\n")
            << QStringLiteral("Writing type: memoir\nWriter's answer to \"Tell me a bit about it.\":\n"
                              "\"\"\"\nThe summer we moved.\nAll of it.\n\"\"\"\n\nClassify the mode.");
    }

    void userMessage()
    {
        QFETCH(WritingType, type);
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        QCOMPARE(DiscoveryPreludeService::userMessage(type, answer), expected);
    }

    void fullBody()
    {
        const AnthropicRequest request =
            DiscoveryPreludeService::buildRequest(WritingType::speech, QStringLiteral("A toast"));
        QVERIFY(request.betas.isEmpty());
        QCOMPARE(request.timeout, std::nullopt);
        // Comparing the complete body means that an extra or missing field fails too, not just a
        // wrong value. The prompt and message come from the service itself, because their wording
        // has its own tests.
        QCOMPARE(
            bodyOf(request),
            wholeRequestBody(80, DiscoveryPreludeService::preludePrompt(),
                             DiscoveryPreludeService::userMessage(WritingType::speech, QStringLiteral("A toast"))));
    }

    void prompt()
    {
        const QString &prompt = DiscoveryPreludeService::preludePrompt();
        QVERIFY(prompt.startsWith(QStringLiteral("You resolve the rhetorical mode of an ambiguous writing project.")));
        // The parts are narrow literals and one contains a long dash, so they are read as UTF-8.
        // QVERIFY2 prints the part that was not found.
        for (const char *part : {"Heuristics:", "Edge cases:", "Never output `ambiguous`, `reflective`, or `artistic`",
                                 "Output format \u2014 emit EXACTLY this XML, no preamble or commentary:\n"
                                 "<mode>narrative|analytical|transactional</mode>"})
            QVERIFY2(prompt.contains(QString::fromUtf8(part)), part);
        // The output format has to remain the last thing in the prompt; text added after it would
        // break this check.
        QVERIFY(prompt.endsWith(QStringLiteral("</mode>")));
    }

    void parseMode_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<Mode>("expected");
        QTest::newRow("bare tag") << QStringLiteral("<mode>analytical</mode>") << Mode::analytical;
        QTest::newRow("prose around the tag")
            << QStringLiteral("Sure.\n<mode>transactional</mode>\nHope that helps.") << Mode::transactional;
        // Whitespace inside the tag is dropped before the word is compared.
        QTest::newRow("spaces and a line break inside")
            << QStringLiteral("<mode>\n  analytical \n</mode>") << Mode::analytical;
        // The comparison is case-sensitive. A capital makes the word unknown, and an unknown word
        // falls back to narrative without an error, just like the rows that follow.
        QTest::newRow("capital letter reads as narrative")
            << QStringLiteral("<mode>Analytical</mode>") << Mode::narrative;
        QTest::newRow("artistic") << QStringLiteral("<mode>artistic</mode>") << Mode::narrative;
        QTest::newRow("reflective") << QStringLiteral("<mode>reflective</mode>") << Mode::narrative;
        QTest::newRow("ambiguous") << QStringLiteral("<mode>ambiguous</mode>") << Mode::narrative;
        // An empty tag still counts as a tag, so it takes the fallback; compare the "no tag" row
        // of parseFailures_data, which throws.
        QTest::newRow("empty") << QStringLiteral("<mode></mode>") << Mode::narrative;
        QTest::newRow("unknown word") << QStringLiteral("<mode>lyrical</mode>") << Mode::narrative;
        QTest::newRow("first tag wins") << QStringLiteral("<mode>transactional</mode><mode>analytical</mode>")
                                        << Mode::transactional;
    }

    void parseMode()
    {
        QFETCH(QString, reply);
        QFETCH(Mode, expected);
        QCOMPARE(DiscoveryPreludeService::parseMode(reply), expected);
    }

    void parseFailures_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("message");
        // The bare word is a valid mode, yet without the tag it is refused. The message quotes the
        // reply after trimming.
        QTest::newRow("no tag") << QStringLiteral("  transactional\n")
                                << QStringLiteral("missing <mode> tag in: transactional");
        QTest::newRow("no closing tag") << QStringLiteral("<mode>analytical")
                                        << QStringLiteral("missing <mode> tag in: <mode>analytical");
        // Both tags are present, but the closing one has to come after the opening one.
        QTest::newRow("closing before opening") << QStringLiteral("</mode>narrative<mode>")
                                                << QStringLiteral("missing <mode> tag in: </mode>narrative<mode>");
        // The message then ends in the colon and a space, with nothing quoted.
        QTest::newRow("empty reply") << QString() << QStringLiteral("missing <mode> tag in: ");
    }

    void parseFailures()
    {
        QFETCH(QString, reply);
        QFETCH(QString, message);
        QCOMPARE(parseError(reply), DiscoveryPreludeError::parseFailed(message));
    }

    // The fallback's log line names the kind and never the reply, which may
    // quote the writer.
    void failureLogHidesTheReply()
    {
        const QString reply = QStringLiteral("I think my sister's wedding speech is narrative");
        const std::optional<DiscoveryPreludeError> error = parseError(reply);
        QVERIFY(error);
        // Proves that the error itself does carry the reply; without this, the checks on the log
        // line could pass for an error that had nothing to hide.
        QVERIFY(error->message().contains(reply));
        const QStringList lines = discoveryLogOf([&] { DiscoveryDiagnostics::logPreludeFailed(*error); });
        QCOMPARE(lines.size(), 1);
        // The log gives the reply's length and twelve hex digits of a hash in place of its text.
        // The sentence above has 47 characters, so changing it means changing this pattern.
        const QRegularExpression shape(QStringLiteral("^DiscoveryPreludeService failed; defaulting to narrative: "
                                                      "parseFailed: missing <mode> tag in a reply of 47 "
                                                      "characters <hash:[0-9a-f]{12}>$"));
        QVERIFY2(shape.match(lines.first()).hasMatch(), qPrintable(lines.first()));
        QVERIFY(!lines.first().contains(QStringLiteral("sister")));

        // A transport error quotes no reply, so its description is logged in full.
        const QStringList transport = discoveryLogOf(
            [] { DiscoveryDiagnostics::logPreludeFailed(DiscoveryPreludeError::transport(LLMError::cancelled())); });
        QCOMPARE(transport,
                 QStringList{QStringLiteral("DiscoveryPreludeService failed; defaulting to narrative: transport: ") +
                             LLMError::cancelled().description()});
    }

    void resolvesAgainstTheServer()
    {
        // The harness is declared before the service that uses its client, so it is destroyed
        // after it.
        ApiClientHarness harness;
        // The tag is split across two text blocks. It parses only if the blocks are joined with
        // nothing between them, giving "transactional".
        harness.server.enqueue(ScriptedReply::body(
            200, replyWithBlocks({QStringLiteral("<mode>trans"), QStringLiteral("actional</mode>")})));
        DiscoveryPreludeService service(harness.client);
        // The spaces around the answer must be gone from the request body checked below.
        const QFuture<Mode> mode =
            service.resolveMode(WritingType::speech, QStringLiteral(" Get the council to vote yes "));
        QVERIFY(awaitFuture(mode));
        QCOMPARE(mode.result(), Mode::transactional);
        QCOMPARE(harness.server.requests().size(), 1);
        QCOMPARE(harness.server.requests().first().jsonBody(),
                 wholeRequestBody(80, DiscoveryPreludeService::preludePrompt(),
                                  DiscoveryPreludeService::userMessage(WritingType::speech,
                                                                       QStringLiteral("Get the council to vote yes"))));
    }

    void failuresAgainstTheServer()
    {
        ApiClientHarness harness;
        // Replies are used in the order queued: the untagged text answers the first call and the
        // 400 answers the second.
        harness.server.enqueue(ScriptedReply::message(QStringLiteral("narrative")));
        harness.server.enqueue(
            ScriptedReply::error(400, QStringLiteral("invalid_request_error"), QStringLiteral("bad")));
        DiscoveryPreludeService service(harness.client);

        const QFuture<Mode> untagged = service.resolveMode(WritingType::memoir, QStringLiteral("A summer"));
        QVERIFY(awaitFuture(untagged));
        // resolveMode reports the failure and does not itself fall back to narrative, even though
        // the reply happens to be that word.
        QCOMPARE(preludeFailureOf(untagged),
                 DiscoveryPreludeError::parseFailed(QStringLiteral("missing <mode> tag in: narrative")));

        const QFuture<Mode> rejected = service.resolveMode(WritingType::memoir, QStringLiteral("A summer"));
        QVERIFY(awaitFuture(rejected));
        const DiscoveryPreludeError error = preludeFailureOf(rejected);
        // The kind is checked first, since the transport error compared next has meaning for this
        // kind alone.
        QCOMPARE(error.kind(), DiscoveryPreludeError::Kind::transport);
        QCOMPARE(error.transportError(), futureError(rejected));
    }
};

QTEST_GUILESS_MAIN(TestPrelude)
#include "tst_prelude.moc"
