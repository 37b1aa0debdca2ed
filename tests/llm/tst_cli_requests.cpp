/*
 * Checks the conversions on both sides of a run of the command line tool without starting a
 * process: a request becomes an argument list, a prompt and a time limit, and the tool's output
 * becomes a response, an error or a series of stream events. Most tests are tables, where a slot
 * ending in _data fills the rows and the slot of the same name runs once for each. The helpers at
 * the top build requests, output lines and expected replies, so that a row shows little more than
 * what sets it apart. Comparisons are mostly of whole values, so an extra argument or event fails
 * a test as surely as a missing one.
 */
#include "llm/ClaudeCLIStreamParser.h"
#include "llm/ClaudeCLITransport.h"
#include "llm/ClaudeCLITransport_p.h"

#include <QTest>

using namespace scrivet;

namespace {

const QString model = QStringLiteral("claude-opus-4-7");

// These open every expected list, in this order. The two QString() entries are real, empty
// arguments, the values of the flags before them; dropping one would make the next flag its value.
const QStringList fixedArguments{
    QStringLiteral("-p"),
    QStringLiteral("--model"),
    model,
    QStringLiteral("--tools"),
    QString(),
    QStringLiteral("--setting-sources"),
    QString(),
    QStringLiteral("--strict-mcp-config"),
    QStringLiteral("--disable-slash-commands"),
    QStringLiteral("--no-session-persistence"),
};
const QStringList wholeOutput{QStringLiteral("--output-format"), QStringLiteral("json")};
// Rows with streamed set to true expect this list in place of wholeOutput, at the same position
// right after the fixed arguments.
const QStringList streamedOutput{QStringLiteral("--output-format"), QStringLiteral("stream-json"),
                                 QStringLiteral("--verbose"), QStringLiteral("--include-partial-messages")};

// The cache mark has no counterpart in the expected argument lists, so rows built with this also
// show that just the text of a block is passed on.
AnthropicContentBlock cached(const QString &text)
{
    return AnthropicContentBlock::textBlock(
        text, AnthropicContentBlock::CacheControl{QStringLiteral("ephemeral"), QStringLiteral("1h")});
}

// The limit of 512 tokens turns up in no expected argument list or prompt, which shows that it
// isn't handed to the tool.
AnthropicRequest request(std::optional<std::vector<AnthropicContentBlock>> system,
                         std::vector<AnthropicMessage> messages = {AnthropicMessage::userText(QStringLiteral("Hi"))})
{
    return AnthropicRequest(model, 512, std::move(system), std::move(messages));
}

AnthropicMessage message(AnthropicMessage::Role role, QStringList texts)
{
    AnthropicMessage message{role, {}};
    for (const QString &text : texts)
        message.content.push_back(AnthropicContentBlock::textBlock(text));
    return message;
}

// The members are given out of alphabetical order, type before properties and pattern before
// maxLength, so that the comparison with schemaText also tests the order in which they are
// written.
JSONValue schema()
{
    return JSONValue::object({
        {QStringLiteral("type"), JSONValue::string(QStringLiteral("object"))},
        {QStringLiteral("properties"),
         JSONValue::object(
             {{QStringLiteral("url"),
               JSONValue::object({{QStringLiteral("pattern"), JSONValue::string(QStringLiteral("^https://"))},
                                  {QStringLiteral("maxLength"), JSONValue::number(5)}})}})},
    });
}
// Compact form with the keys sorted at each level, the slashes left unescaped and the number
// written as 5, not 5.0.
const QString schemaText =
    QStringLiteral("{\"properties\":{\"url\":{\"maxLength\":5,\"pattern\":\"^https://\"}},\"type\":\"object\"}");

// The model is the one the tests hand to parseResult(), since none of the outputs here names a
// model.
AnthropicResponse reply(QString id, QString text, std::optional<QString> stopReason,
                        std::optional<AnthropicResponse::Usage> usage)
{
    return {std::move(id),
            QStringLiteral("message"),
            QStringLiteral("assistant"),
            model,
            {AnthropicContentBlock::textBlock(std::move(text))},
            std::move(stopReason),
            std::nullopt,
            std::move(usage)};
}

// The stream parser takes a line as complete at its line feed, so leaving this out of a piece of
// output makes the parser hold it back.
QByteArray line(const QByteArray &json)
{
    return json + '\n';
}

// The text goes into the JSON as it is, so it must hold nothing that JSON would need escaped, such
// as a quote or a line feed.
QByteArray textDeltaLine(const QByteArray &text)
{
    return line("{\"type\":\"stream_event\",\"event\":{\"type\":\"content_block_delta\",\"index\":0,\"delta\":{"
                "\"type\":\"text_delta\",\"text\":\"" +
                text + "\"}}}");
}

// Gives no value when the output parses, so an unexpected success shows up as a failed comparison
// with the expected error.
std::optional<LLMError> parseError(const QByteArray &output)
{
    try {
        detail::claudeCLI::parseResult(output, model);
    } catch (const LLMError &error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

class TestCliRequests : public QObject {
    Q_OBJECT

private slots:
    void argumentLists_data()
    {
        QTest::addColumn<AnthropicRequest>("request");
        QTest::addColumn<bool>("streamed");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("whole, one system block") << request(std::vector{cached(QStringLiteral("Be brief."))}) << false
                                                 << fixedArguments + wholeOutput +
                QStringList{QStringLiteral("--system-prompt"), QStringLiteral("Be brief.")};
        QTest::newRow("streamed, no system") << request(std::nullopt) << true << fixedArguments + streamedOutput;
        // The blocks are joined by a blank line into a single argument; there is no second
        // --system-prompt flag.
        QTest::newRow("two system blocks become one prompt")
            << request(std::vector{cached(QStringLiteral("One.")),
                                   AnthropicContentBlock::textBlock(QStringLiteral("Two."))})
            << false
            << fixedArguments + wholeOutput +
                QStringList{QStringLiteral("--system-prompt"), QStringLiteral("One.\n\nTwo.")};
        // When the joined system text is empty the flag itself is left out, rather than passed
        // with an empty value.
        QTest::newRow("empty system blocks add nothing")
            << request(std::vector{AnthropicContentBlock::textBlock(QString())}) << false
            << fixedArguments + wholeOutput;

        // With everything set at once, this row fixes the order of the optional flags: system
        // prompt, then effort, then schema. The other members set here have no trace in the
        // expected list.
        AnthropicRequest full = request(std::vector{cached(QStringLiteral("Sys"))});
        full.outputConfig = AnthropicRequest::OutputConfig{
            QStringLiteral("xhigh"), AnthropicRequest::OutputConfig::Format{QStringLiteral("json_schema"), schema()}};
        full.thinking = AnthropicRequest::Thinking{QStringLiteral("adaptive")};
        full.fallbacks = QStringLiteral("default");
        full.betas = {QStringLiteral("server-side-fallback-2026-07-01")};
        QTest::newRow("effort and schema follow the system prompt; thinking, fallbacks and betas stay out")
            << full << false
            << fixedArguments + wholeOutput + QStringList{QStringLiteral("--system-prompt"), QStringLiteral("Sys"),
                                                          QStringLiteral("--effort"),        QStringLiteral("xhigh"),
                                                          QStringLiteral("--json-schema"),   schemaText};

        // Without a system prompt or an effort, the schema flag comes straight after the output
        // flags. This also covers a schema in a streamed run.
        AnthropicRequest schemaOnly = request(std::nullopt);
        schemaOnly.outputConfig = AnthropicRequest::OutputConfig{
            std::nullopt, AnthropicRequest::OutputConfig::Format{QStringLiteral("json_schema"), schema()}};
        QTest::newRow("schema only") << schemaOnly << true
                                     << fixedArguments + streamedOutput +
                QStringList{QStringLiteral("--json-schema"), schemaText};

        // A configuration that is present but has neither effort nor format must give the same
        // list as no configuration at all.
        AnthropicRequest emptyConfig = request(std::nullopt);
        emptyConfig.outputConfig = AnthropicRequest::OutputConfig{};
        QTest::newRow("empty output configuration") << emptyConfig << false << fixedArguments + wholeOutput;
    }

    void argumentLists()
    {
        QFETCH(AnthropicRequest, request);
        QFETCH(bool, streamed);
        QFETCH(QStringList, expected);
        QCOMPARE(detail::claudeCLI::arguments(request, streamed), expected);
    }

    // A single message becomes the prompt as it stands, its blocks joined by blank lines. Any
    // other number goes into a transcript: all but the last message under role labels, then the
    // last one after an instruction to answer it.
    void prompts_data()
    {
        using Role = AnthropicMessage::Role;
        QTest::addColumn<std::vector<AnthropicMessage>>("messages");
        QTest::addColumn<QString>("expected");

        QTest::newRow("one message, two blocks, no label")
            << std::vector{message(Role::user, {QStringLiteral("First."), QStringLiteral("Second.")})}
            << QStringLiteral("First.\n\nSecond.");
        QTest::newRow("one assistant message is taken as it is")
            << std::vector{message(Role::assistant, {QStringLiteral("Only me.")})} << QStringLiteral("Only me.");
        // The first two messages are labelled and the third follows the instruction without a
        // label. Its two blocks are still joined by a blank line.
        QTest::newRow("user, assistant, user")
            << std::vector{message(Role::user, {QStringLiteral("Hello")}),
                           message(Role::assistant, {QStringLiteral("Hi, writer.")}),
                           message(Role::user, {QStringLiteral("Read this"), QStringLiteral("please")})}
            << QStringLiteral("The conversation so far:\n\n[USER]\nHello\n\n[ASSISTANT]\nHi, writer.\n\n"
                              "Respond, as the assistant, to this latest user message:\nRead this\n\nplease");
        // An empty list isn't refused: it gives the introduction and the closing instruction with
        // nothing after it.
        QTest::newRow("no messages")
            << std::vector<AnthropicMessage>{}
            << QStringLiteral("The conversation so far:\n\nRespond, as the assistant, to this latest user message:\n");
        QTest::newRow("the last message is introduced as the user's whatever its role")
            << std::vector{message(Role::user, {QStringLiteral("Q")}), message(Role::assistant, {QStringLiteral("A")})}
            << QStringLiteral("The conversation so far:\n\n[USER]\nQ\n\n"
                              "Respond, as the assistant, to this latest user message:\nA");
    }

    void prompts()
    {
        QFETCH(std::vector<AnthropicMessage>, messages);
        QFETCH(QString, expected);
        // The request has no system text because that travels as an argument; the prompt is made
        // from the messages alone.
        QCOMPARE(detail::claudeCLI::prompt(request(std::nullopt, messages)), expected);
    }

    void timeLimitIsTheRequestsOrTenMinutes()
    {
        // Limits are in seconds. A request without a timeout gets 600, and one of its own, 45
        // here, replaces that.
        AnthropicRequest plain = request(std::nullopt);
        QCOMPARE(detail::claudeCLI::timeLimit(plain), 600.0);
        plain.timeout = 45;
        QCOMPARE(detail::claudeCLI::timeLimit(plain), 45.0);
    }

    void wholeResults_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<AnthropicResponse>("expected");

        // The output has no stop reason, so end_turn is filled in. Cache counts that are absent
        // stay without a value rather than becoming 0.
        QTest::newRow("reply with usage")
            << QByteArray("{\"type\":\"result\",\"is_error\":false,\"result\":\"Hello.\",\"session_id\":\"abc-1\","
                          "\"usage\":{\"input_tokens\":10,\"output_tokens\":2}}")
            << reply(QStringLiteral("abc-1"), QStringLiteral("Hello."), QStringLiteral("end_turn"),
                     AnthropicResponse::Usage{10, 2, std::nullopt, std::nullopt});
        // A stop reason given by the tool wins over the filled-in end_turn. The four different
        // counts would expose any two members being swapped.
        QTest::newRow("the tool's stop reason and cache counts")
            << QByteArray("{\"result\":\"x\",\"session_id\":\"s\",\"stop_reason\":\"max_tokens\",\"usage\":{\"input_"
                          "tokens\":1,"
                          "\"output_tokens\":2,\"cache_creation_input_tokens\":3,\"cache_read_input_tokens\":4}}")
            << reply(QStringLiteral("s"), QStringLiteral("x"), QStringLiteral("max_tokens"),
                     AnthropicResponse::Usage{1, 2, 3, 4});
        // The string "true" doesn't make this an error, and the number 7 isn't turned into text.
        // The input count \"10\" and the output count 2.5 both become 0, while the cache count of
        // the wrong type stays without a value.
        QTest::newRow("members of the wrong type count as missing")
            << QByteArray(
                   "{\"is_error\":\"true\",\"result\":7,\"session_id\":\"s\",\"stop_reason\":null,"
                   "\"usage\":{\"input_tokens\":\"10\",\"output_tokens\":2.5,\"cache_read_input_tokens\":\"1\"}}")
            << reply(QStringLiteral("s"), QString(), QStringLiteral("end_turn"),
                     AnthropicResponse::Usage{0, 0, std::nullopt, std::nullopt});
        // Here the whole usage is absent, unlike the row above, where an object with bad members
        // still gives a usage of zeros.
        QTest::newRow("usage that is not an object")
            << QByteArray("{\"result\":\"x\",\"session_id\":\"s\",\"usage\":[1,2]}")
            << reply(QStringLiteral("s"), QStringLiteral("x"), QStringLiteral("end_turn"), std::nullopt);
    }

    void wholeResults()
    {
        QFETCH(QByteArray, output);
        QFETCH(AnthropicResponse, expected);
        QCOMPARE(detail::claudeCLI::parseResult(output, model), expected);
    }

    // Parses the same output twice, since an id made from the content or kept between calls would
    // come out equal. Text that isn't a UUID would be read as the null UUID, so the first check
    // also tests the form of the id.
    void aResultWithoutSessionGetsAFreshUpperCaseId()
    {
        const AnthropicResponse first = detail::claudeCLI::parseResult("{\"result\":\"x\"}", model);
        const AnthropicResponse second = detail::claudeCLI::parseResult("{\"result\":\"x\"}", model);
        QVERIFY(QUuid::fromString(first.id) != QUuid());
        QCOMPARE(first.id, first.id.toUpper());
        QVERIFY(first.id != second.id);
    }

    void wholeResultFailures_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<LLMError>("expected");

        // The error flag decides, even beside a subtype of success. The message is taken from the
        // result text if there is one, then from the subtype, and otherwise is a fixed phrase, as
        // this row and the next two show.
        QTest::newRow("error with its result text")
            << QByteArray("{\"is_error\":true,\"result\":\"Prompt is too long\",\"subtype\":\"success\"}")
            << LLMError::server(1, QStringLiteral("Claude CLI: Prompt is too long"));
        QTest::newRow("error with only a subtype")
            << QByteArray("{\"is_error\":true,\"subtype\":\"error_max_turns\"}")
            << LLMError::server(1, QStringLiteral("Claude CLI: error_max_turns"));
        QTest::newRow("error with neither")
            << QByteArray("{\"is_error\":true}") << LLMError::server(1, QStringLiteral("Claude CLI: unknown error"));
        // Output that can't be read is quoted as it came, including its line feed.
        QTest::newRow("plain text") << QByteArray("Not logged in\n")
                                    << LLMError::decodingFailed(
                                           QStringLiteral("Claude CLI returned no JSON: Not logged in\n"));
        // Valid JSON isn't enough: anything but an object at the top level is reported as no JSON.
        QTest::newRow("a JSON array") << QByteArray("[1]")
                                      << LLMError::decodingFailed(QStringLiteral("Claude CLI returned no JSON: [1]"));
        QTest::newRow("nothing at all") << QByteArray()
                                        << LLMError::decodingFailed(QStringLiteral("Claude CLI returned no JSON: "));
        // None of the output is quoted, not even the readable word after the bad bytes.
        QTest::newRow("bytes that are not UTF-8")
            << QByteArray("\xff\xfe junk") << LLMError::decodingFailed(QStringLiteral("Claude CLI returned no JSON: "));
    }

    void wholeResultFailures()
    {
        QFETCH(QByteArray, output);
        QFETCH(LLMError, expected);
        QCOMPARE(parseError(output), std::optional<LLMError>(expected));
    }

    // Byte 400 is the first half of the two-byte character. Keeping it would leave invalid UTF-8,
    // so the whole character goes and 399 letters remain. The second output is plain ASCII, where
    // the cut falls between characters and all 400 are kept.
    void unreadableOutputIsCutAt400BytesWithoutSplittingACharacter()
    {
        // 399 ASCII bytes and then a two-byte character across the cut.
        const QByteArray output = QByteArray(399, 'a') + "\xc3\xa9" + QByteArray(50, 'b');
        const std::optional<LLMError> error = parseError(output);
        QVERIFY(error);
        QCOMPARE(error->message(), QStringLiteral("Claude CLI returned no JSON: ") + QString(399, u'a'));

        const std::optional<LLMError> long_ = parseError(QByteArray(1000, 'z'));
        QCOMPARE(long_->message(), QStringLiteral("Claude CLI returned no JSON: ") + QString(400, u'z'));
    }

    void streamLinesSplitAcrossChunksAreHandledOnce()
    {
        // Nine lines, of which four give no event: the text that isn't JSON, the system line,
        // message_start and the delta of partial JSON. A message_delta without members still gives
        // an event, with both of its values absent.
        const QByteArray output = textDeltaLine("Hel") + textDeltaLine("lo") + line("not json") +
            line("{\"type\":\"system\",\"subtype\":\"init\"}") +
            line("{\"type\":\"stream_event\",\"event\":{\"type\":\"message_start\"}}") +
            line("{\"type\":\"stream_event\",\"event\":{\"type\":\"content_block_delta\",\"delta\":{\"type\":\"input_"
                 "json_delta\",\"partial_json\":\"[1\"}}}") +
            line("{\"type\":\"stream_event\",\"event\":{\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"end_"
                 "turn\"},\"usage\":{\"output_tokens\":57}}}") +
            line("{\"type\":\"stream_event\",\"event\":{\"type\":\"message_delta\",\"delta\":{}}}") +
            line("{\"type\":\"result\",\"is_error\":false,\"usage\":{\"input_tokens\":10,\"output_tokens\":57}}");
        const std::vector<AnthropicStreamEvent> expected{
            AnthropicStreamEvent::textDelta(QStringLiteral("Hel")),
            AnthropicStreamEvent::textDelta(QStringLiteral("lo")),
            AnthropicStreamEvent::messageDelta(QStringLiteral("end_turn"), 57),
            AnthropicStreamEvent::messageDelta(std::nullopt, std::nullopt),
            AnthropicStreamEvent::messageStop(AnthropicResponse::Usage{10, 57, std::nullopt, std::nullopt}),
        };
        // Every way of cutting the output in two gives the same events.
        for (qsizetype cut = 0; cut <= output.size(); ++cut) {
            // A parser keeps its unfinished line and whether it saw the stop, so each cut needs a
            // new one. The cuts at 0 and at the full size also feed it an empty chunk.
            ClaudeCLIStreamParser parser;
            std::vector<AnthropicStreamEvent> events = parser.consume(output.first(cut));
            for (AnthropicStreamEvent &event : parser.consume(output.sliced(cut)))
                events.push_back(std::move(event));
            // The output ends with a line feed, so consume() has already handled every line and
            // nothing is left over.
            QVERIFY(parser.finish().empty());
            QCOMPARE(events, expected);
            QVERIFY(parser.sawStop());
            QCOMPARE(parser.resultError(), std::nullopt);
        }
    }

    // The text line is complete and gives its event at once, while the result line is held without
    // its line feed and doesn't count as a stop. finish() then reads what is left as a full line.
    // Its missing output count becomes 0.
    void aLineWaitsForItsLineFeedUntilTheOutputEnds()
    {
        ClaudeCLIStreamParser parser;
        QVERIFY(parser.consume(textDeltaLine("one") + "{\"type\":\"result\",\"usage\":{\"input_tokens\":1}}").size() ==
                1);
        QVERIFY(!parser.sawStop());
        QCOMPARE(parser.finish(),
                 std::vector{AnthropicStreamEvent::messageStop(AnthropicResponse::Usage{1, 0, {}, {}})});
        QVERIFY(parser.sawStop());
    }

    // The stop event then carries no usage at all, which differs from a usage of zeros.
    void aResultWithoutUsageStopsWithoutUsage()
    {
        ClaudeCLIStreamParser parser;
        QCOMPARE(parser.consume(line("{\"type\":\"result\",\"subtype\":\"success\"}")),
                 std::vector{AnthropicStreamEvent::messageStop()});
    }

    // Text from before the error stands, and no stop event is given for the failed result.
    // sawStop() is true all the same: it tells that a result line came, not that the run
    // succeeded, so a caller has to look at resultError() as well.
    void anErrorResultEndsWithTheWholeRunsError()
    {
        ClaudeCLIStreamParser parser;
        const std::vector<AnthropicStreamEvent> events =
            parser.consume(textDeltaLine("partial") +
                           line("{\"type\":\"result\",\"is_error\":true,\"result\":\"Credit balance is too low\"}"));
        QCOMPARE(events, std::vector{AnthropicStreamEvent::textDelta(QStringLiteral("partial"))});
        QVERIFY(parser.sawStop());
        QCOMPARE(parser.resultError(), LLMError::server(1, QStringLiteral("Claude CLI: Credit balance is too low")));
    }
};

// The tests need no windows, so this main makes do with a core application and runs without a
// display.
QTEST_GUILESS_MAIN(TestCliRequests)
#include "tst_cli_requests.moc"
