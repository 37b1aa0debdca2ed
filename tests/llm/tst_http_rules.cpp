#include "llm/LLMClient.h"
#include "llm/RetryPolicy.h"

#include <QFutureWatcher>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

using namespace scrivet;

namespace {

AnthropicRequest plainRequest()
{
    return AnthropicRequest(QStringLiteral("claude-opus-4-7"), 16, std::nullopt,
                            {AnthropicMessage::userText(QStringLiteral("Hi"))});
}

std::optional<LLMError> statusError(const QByteArray &body, std::optional<int> status)
{
    try {
        LLMClient::checkHTTPResponse(body, status);
    } catch (const LLMError &error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

class TestHttpRules : public QObject {
    Q_OBJECT

private slots:
    void statusMapping_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<LLMError>("expected");

        const QByteArray jsonBody =
            R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})";
        QTest::newRow("401 with JSON body") << 401 << jsonBody << LLMError::unauthorized("invalid x-api-key");
        QTest::newRow("401 with plain text")
            << 401 << QByteArray("Unauthorized") << LLMError::unauthorized("Unauthorized");
        QTest::newRow("403") << 403 << jsonBody << LLMError::unauthorized("invalid x-api-key");
        QTest::newRow("429") << 429 << jsonBody << LLMError::rateLimited("invalid x-api-key");
        QTest::newRow("503") << 503 << QByteArray("busy") << LLMError::overloaded("busy");
        QTest::newRow("529") << 529 << QByteArray("busy") << LLMError::overloaded("busy");
        QTest::newRow("404") << 404 << QByteArray("nope") << LLMError::badRequest("nope");
        QTest::newRow("500") << 500 << QByteArray("oops") << LLMError::server(500, "oops");
        QTest::newRow("302") << 302 << QByteArray() << LLMError::server(302, "");
        QTest::newRow("body not UTF-8") << 502 << QByteArray("\xff\xfe") << LLMError::server(502, "");
        QTest::newRow("error object lacking a message")
            << 400 << QByteArray(R"({"type":"error","error":{"type":"x"}})")
            << LLMError::badRequest(R"({"type":"error","error":{"type":"x"}})");
    }

    void statusMapping()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(LLMError, expected);
        QCOMPARE(statusError(body, status), std::optional(expected));
    }

    void successAndNonHttpAnswers()
    {
        QCOMPARE(statusError("{}", 200), std::nullopt);
        QCOMPARE(statusError("{}", 299), std::nullopt);
        QCOMPARE(statusError("{}", std::nullopt), std::optional(LLMError::network("no HTTPURLResponse")));
    }

    void retryWaits_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<QByteArray>>("retryAfter");
        QTest::addColumn<int>("retriesMade");
        QTest::addColumn<std::optional<double>>("wait");

        using Header = std::optional<QByteArray>;
        using Wait = std::optional<double>;
        QTest::newRow("429 without header, first retry") << 429 << Header() << 0 << Wait(2.0);
        QTest::newRow("503 second retry") << 503 << Header() << 1 << Wait(5.0);
        QTest::newRow("529 third retry") << 529 << Header() << 2 << Wait(10.0);
        QTest::newRow("no fourth retry") << 503 << Header() << 3 << Wait();
        QTest::newRow("retry-after 120 is capped") << 429 << Header("120") << 0 << Wait(30.0);
        QTest::newRow("retry-after 1.5 with spaces and tabs") << 503 << Header(" \t1.5  ") << 0 << Wait(1.5);
        QTest::newRow("retry-after zero") << 429 << Header("0") << 2 << Wait(0.0);
        QTest::newRow("HTTP date falls back") << 529 << Header("Wed, 21 Oct 2015 07:28:00 GMT") << 1 << Wait(5.0);
        QTest::newRow("negative falls back") << 429 << Header("-3") << 0 << Wait(2.0);
        QTest::newRow("nan falls back") << 429 << Header("nan") << 0 << Wait(2.0);
        QTest::newRow("trailing text falls back") << 429 << Header("5s") << 2 << Wait(10.0);
        QTest::newRow("500 is never retried") << 500 << Header("1") << 0 << Wait();
        QTest::newRow("401 is never retried") << 401 << Header() << 0 << Wait();
    }

    void retryWaits()
    {
        QFETCH(int, status);
        QFETCH(std::optional<QByteArray>, retryAfter);
        QFETCH(int, retriesMade);
        QFETCH(std::optional<double>, wait);
        QCOMPARE(RetryPolicy::waitBeforeRetry(status, retryAfter, retriesMade), wait);
    }

    void timerWaitEndsOrIsCancelled()
    {
        const RetryWait wait = timerRetryWait();
        QFuture<void> shortWait = wait(0.01);
        QFutureWatcher<void> watcher;
        QSignalSpy finished(&watcher, &QFutureWatcherBase::finished);
        watcher.setFuture(shortWait);
        QVERIFY(finished.wait());
        QVERIFY(!shortWait.isCanceled());

        // A long wait that is cancelled ends at once, without its timer.
        QFuture<void> longWait = wait(30);
        longWait.cancel();
        QTRY_VERIFY_WITH_TIMEOUT(longWait.isFinished(), 1000);
        QVERIFY(longWait.isCanceled());
    }

    void urlRequest_data()
    {
        QTest::addColumn<QUrl>("baseURL");
        QTest::addColumn<QStringList>("betas");
        QTest::addColumn<std::optional<double>>("timeout");
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QByteArray>("beta");
        QTest::addColumn<double>("timeoutSeconds");

        QTest::newRow("plain") << QUrl("https://api.example.test") << QStringList() << std::optional<double>()
                               << QUrl("https://api.example.test/v1/messages")
                               << QByteArray("prompt-caching-2024-07-31") << 60.0;
        QTest::newRow("voice betas and a long timeout")
            << QUrl("https://api.example.test/") << QStringList{"server-side-fallback-2026-07-01"}
            << std::optional<double>(300) << QUrl("https://api.example.test/v1/messages")
            << QByteArray("prompt-caching-2024-07-31,server-side-fallback-2026-07-01") << 300.0;
        QTest::newRow("base with a path")
            << QUrl("http://127.0.0.1:9/proxy") << QStringList{"a", "b"} << std::optional<double>(45)
            << QUrl("http://127.0.0.1:9/proxy/v1/messages") << QByteArray("prompt-caching-2024-07-31,a,b") << 45.0;
    }

    void urlRequest()
    {
        QFETCH(QUrl, baseURL);
        QFETCH(QStringList, betas);
        QFETCH(std::optional<double>, timeout);
        QFETCH(QUrl, url);
        QFETCH(QByteArray, beta);
        QFETCH(double, timeoutSeconds);

        AnthropicRequest message = plainRequest();
        message.betas = betas;
        message.timeout = timeout;
        const MessagesHttpRequest http = LLMClient::makeURLRequest(baseURL, message, QStringLiteral("sk-ant-1"));
        QCOMPARE(http.request.url(), url);
        QCOMPARE(http.request.rawHeader("content-type"), QByteArray("application/json"));
        QCOMPARE(http.request.rawHeader("anthropic-version"), QByteArray("2023-06-01"));
        QCOMPARE(http.request.rawHeader("anthropic-beta"), beta);
        QCOMPARE(http.request.rawHeader("x-api-key"), QByteArray("sk-ant-1"));
        QCOMPARE(http.timeoutSeconds, timeoutSeconds);
        QCOMPARE(http.body, message.encoded());
    }

    void requestsThatCannotBeBuilt()
    {
        AnthropicRequest broken = plainRequest();
        broken.outputConfig = AnthropicRequest::OutputConfig{
            std::nullopt, {{QStringLiteral("json_schema"), JSONValue::number(INFINITY)}}};
        try {
            LLMClient::makeURLRequest(QUrl("https://api.example.test"), broken, QStringLiteral("k"));
            QFAIL("An infinite schema number was encoded.");
        } catch (const LLMError &error) {
            QCOMPARE(error.kind(), LLMError::Kind::decodingFailed);
            QVERIFY(error.message().startsWith(QStringLiteral("encode: ")));
        }
        // A key that could end the header line never goes out.
        QVERIFY_THROWS_EXCEPTION(LLMError,
                                 LLMClient::makeURLRequest(QUrl("https://api.example.test"), plainRequest(),
                                                           QStringLiteral("sk-ant-1\r\nx-evil: 1")));
    }

    void streamEvents_data()
    {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<std::optional<QString>>("data");
        QTest::addColumn<std::optional<AnthropicStreamEvent>>("expected");

        using Text = std::optional<QString>;
        using Result = std::optional<AnthropicStreamEvent>;
        const Text none;
        QTest::newRow("no data") << Text("message_stop") << none << Result();
        QTest::newRow("unnamed data that is not JSON") << none << Text("hello") << Result();
        QTest::newRow("text delta")
            << Text("content_block_delta")
            << Text(R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"Hi"}})")
            << Result(AnthropicStreamEvent::textDelta("Hi"));
        QTest::newRow("type comes from the event name when the data has none")
            << Text("content_block_delta") << Text(R"({"delta":{"type":"text_delta","text":"x"}})")
            << Result(AnthropicStreamEvent::textDelta("x"));
        QTest::newRow("thinking delta is not delivered")
            << Text("content_block_delta")
            << Text(R"({"type":"content_block_delta","delta":{"type":"thinking_delta","thinking":"hm"}})") << Result();
        QTest::newRow("tool input delta is not delivered")
            << none << Text(R"({"type":"content_block_delta","delta":{"type":"input_json_delta","partial_json":"x"}})")
            << Result();
        QTest::newRow("message delta")
            << none
            << Text(R"({"type":"message_delta","delta":{"stop_reason":"end_turn"},"usage":{"output_tokens":15}})")
            << Result(AnthropicStreamEvent::messageDelta(QStringLiteral("end_turn"), 15));
        QTest::newRow("bare message delta is still delivered")
            << none << Text(R"({"type":"message_delta"})")
            << Result(AnthropicStreamEvent::messageDelta(std::nullopt, std::nullopt));
        QTest::newRow("message start carries usage but delivers nothing")
            << Text("message_start") << Text(R"({"type":"message_start","message":{"usage":{"input_tokens":3}}})")
            << Result();
        QTest::newRow("message stop without usage") << Text("message_stop") << Text(R"({"type":"message_stop"})")
                                                    << Result(AnthropicStreamEvent::messageStop());
        QTest::newRow("message stop with usage")
            << none
            << Text(
                   R"({"type":"message_stop","usage":{"output_tokens":4,"cache_read_input_tokens":2,"cache_creation_input_tokens":"x"}})")
            << Result(AnthropicStreamEvent::messageStop(AnthropicResponse::Usage{0, 4, std::nullopt, 2}));
        QTest::newRow("ping") << Text("ping") << Text(R"({"type":"ping"})") << Result();
    }

    void streamEvents()
    {
        QFETCH(std::optional<QString>, name);
        QFETCH(std::optional<QString>, data);
        QFETCH(std::optional<AnthropicStreamEvent>, expected);
        QVERIFY(LLMClient::decodeStreamEvent(name, data) == expected);
    }

    void streamErrorEvents_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<LLMError>("expected");

        QTest::newRow("overloaded") << R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})"
                                    << LLMError::overloaded("Overloaded");
        QTest::newRow("rate limit") << R"({"type":"error","error":{"type":"rate_limit_error","message":"Slow"}})"
                                    << LLMError::rateLimited("Slow");
        QTest::newRow("api error") << R"({"type":"error","error":{"type":"api_error","message":"Internal"}})"
                                   << LLMError::server(500, "Internal");
        QTest::newRow("other type") << R"({"type":"error","error":{"type":"weird_error","message":"Odd"}})"
                                    << LLMError::streamProtocol("weird_error: Odd");
        QTest::newRow("no error object") << R"({"type":"error"})" << LLMError::streamProtocol("stream error");
        QTest::newRow("not JSON") << "upstream gone" << LLMError::streamProtocol("upstream gone");
    }

    void streamErrorEvents()
    {
        QFETCH(QString, data);
        QFETCH(LLMError, expected);
        try {
            LLMClient::decodeStreamEvent(QStringLiteral("error"), data);
            QFAIL("The error event was not raised.");
        } catch (const LLMError &error) {
            QCOMPARE(error, expected);
        }
    }
};

QTEST_GUILESS_MAIN(TestHttpRules)
#include "tst_http_rules.moc"
