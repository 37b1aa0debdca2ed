/*
 * Pins down the JSON that goes to and comes from the Messages API: requests, content blocks,
 * responses, error payloads and the free-form JSONValue used for schemas. Requests are compared as
 * raw bytes where key order matters and parsed again with Qt's own reader where only the keys
 * matter. Decoding is tested from both sides, with input that must be accepted and input that must
 * be refused. Most refusals are a thrown JsonError, while an error payload that does not fit gives
 * an empty result.
 */
#include "core/JsonRead.h"
#include "llm/AnthropicErrorPayload.h"
#include "llm/AnthropicRequest.h"
#include "llm/AnthropicResponse.h"
#include "llm/JSONValue.h"

#include <QJsonDocument>
#include <QTest>
#include <cmath>

using namespace scrivet;

namespace {

// Sets no system prompt and leaves the optional parts at their defaults. Each call returns a fresh
// value, so a test can change its copy and compare it with an untouched one.
AnthropicRequest minimalRequest()
{
    return AnthropicRequest(QStringLiteral("claude-opus-4-7"), 1024, std::nullopt,
                            {AnthropicMessage::userText(QStringLiteral("Hello"))});
}

} // namespace

class TestWireTypes : public QObject {
    Q_OBJECT

private slots:
    void minimalRequestHasExactlyFourKeys()
    {
        // The comparison covers key order and the absence of spaces. An unset system prompt is
        // left out, not written as null, while stream is written even when it is false.
        QCOMPARE(
            minimalRequest().encoded(),
            QByteArray(R"({"model":"claude-opus-4-7","max_tokens":1024,)"
                       R"("messages":[{"role":"user","content":[{"type":"text","text":"Hello"}]}],"stream":false})"));
    }

    void betasAndTimeoutStayOutOfTheBody()
    {
        AnthropicRequest adjusted = minimalRequest();
        adjusted.betas = {QStringLiteral("x")};
        adjusted.timeout = 30;
        QCOMPARE(adjusted.encoded(), minimalRequest().encoded());
        // They still make the requests different values.
        QVERIFY(!(adjusted == minimalRequest()));
        // The request above differs in betas too, so only a copy with nothing but the timeout
        // changed proves that equality looks at the timeout.
        AnthropicRequest timeoutOnly = minimalRequest();
        timeoutOnly.timeout = 30;
        QVERIFY(!(timeoutOnly == minimalRequest()));
    }

    void fullRequestKeepsDeclarationOrder()
    {
        AnthropicRequest request(QStringLiteral("claude-opus-5"), 64,
                                 std::vector{AnthropicContentBlock::textBlock(QStringLiteral("sys"))},
                                 {AnthropicMessage::userText(QStringLiteral("Hi"))});
        request.thinking = AnthropicRequest::Thinking{QStringLiteral("adaptive")};
        request.outputConfig = AnthropicRequest::OutputConfig{QStringLiteral("xhigh"), std::nullopt};
        request.fallbacks = QStringLiteral("default");
        // Compared as bytes because a parsed QJsonObject would sort the keys and hide their order.
        // The optional parts follow stream, and the output config has an effort but no format key,
        // since its format is unset.
        QCOMPARE(
            request.encoded(),
            QByteArray(R"({"model":"claude-opus-5","max_tokens":64,"system":[{"type":"text","text":"sys"}],)"
                       R"("messages":[{"role":"user","content":[{"type":"text","text":"Hi"}]}],"stream":false,)"
                       R"("thinking":{"type":"adaptive"},"output_config":{"effort":"xhigh"},"fallbacks":"default"})"));
    }

    void cacheControlKeys_data()
    {
        QTest::addColumn<std::optional<QString>>("ttl");
        QTest::addColumn<QStringList>("cacheKeys");
        // The expected keys are in sorted order, as QJsonObject returns them, so ttl comes before
        // type. Without a ttl its key must be missing, not null.
        QTest::newRow("no ttl") << std::optional<QString>() << QStringList{"type"};
        QTest::newRow("one hour") << std::optional<QString>(QStringLiteral("1h")) << QStringList{"ttl", "type"};
    }

    void cacheControlKeys()
    {
        QFETCH(std::optional<QString>, ttl);
        QFETCH(QStringList, cacheKeys);
        const AnthropicContentBlock block = AnthropicContentBlock::textBlock(
            QStringLiteral("System"), AnthropicContentBlock::CacheControl{QStringLiteral("ephemeral"), ttl});
        const QJsonObject object = QJsonDocument::fromJson(writeJson(block.toJson())).object();
        QCOMPARE(object.keys(), (QStringList{"cache_control", "text", "type"}));
        QCOMPARE(object.value("cache_control").toObject().keys(), cacheKeys);
        QCOMPARE(object.value("cache_control").toObject().value("type").toString(), "ephemeral");
    }

    void outputConfigWithOnlyAFormat()
    {
        AnthropicRequest request = minimalRequest();
        // The schema has a "type" of its own, which must not mix with the format's type
        // "json_schema"; the writer keeps them apart by nesting the schema under its own key.
        const JSONValue schema =
            JSONValue::object({{"type", JSONValue::string("object")}, {"maxItems", JSONValue::number(5)}});
        request.outputConfig = AnthropicRequest::OutputConfig{std::nullopt, {{QStringLiteral("json_schema"), schema}}};
        const QJsonObject config =
            QJsonDocument::fromJson(request.encoded()).object().value("output_config").toObject();
        QCOMPARE(config.keys(), QStringList{"format"});
        QCOMPARE(config.value("format").toObject().keys(), (QStringList{"schema", "type"}));
        QCOMPARE(config.value("format").toObject().value("schema").toObject().value("maxItems").toDouble(), 5.0);

        // With neither effort nor format set, nothing appears under output_config, and encoding
        // still succeeds.
        request.outputConfig = AnthropicRequest::OutputConfig{};
        QCOMPARE(QJsonDocument::fromJson(request.encoded()).object().value("output_config").toObject().size(), 0);
    }

    // The optional parts are filled in before the round trip, so a part lost in writing or in
    // reading makes the two requests unequal. betas stays empty for the comparison because it
    // never reaches the JSON.
    void requestDecodesFromItsOwnJson()
    {
        AnthropicRequest request(
            QStringLiteral("claude-opus-5"), 64,
            std::vector{AnthropicContentBlock::textBlock(
                QStringLiteral("sys"),
                AnthropicContentBlock::CacheControl{QStringLiteral("ephemeral"), QStringLiteral("1h")})},
            {AnthropicMessage::userText(QStringLiteral("Hi")),
             {AnthropicMessage::Role::assistant, {AnthropicContentBlock::textBlock(QStringLiteral("Yes"))}}});
        // A request starts with stream off, so only true can show that the decoder reads the key.
        request.stream = true;
        request.thinking = AnthropicRequest::Thinking{QStringLiteral("adaptive")};
        request.outputConfig = AnthropicRequest::OutputConfig{
            QStringLiteral("high"),
            {{QStringLiteral("json_schema"),
              JSONValue::object({{"required", JSONValue::array({JSONValue::string("a")})}})}}};
        request.fallbacks = QStringLiteral("default");
        const AnthropicRequest decoded = AnthropicRequest::fromJson(json::parse(request.encoded()));
        QCOMPARE(decoded, request);

        request.betas = {QStringLiteral("b")};
        QVERIFY(AnthropicRequest::fromJson(json::parse(request.encoded())).betas.isEmpty());
    }

    void schemaThatCannotBeWrittenFailsEncoding()
    {
        AnthropicRequest request = minimalRequest();
        request.outputConfig = AnthropicRequest::OutputConfig{
            std::nullopt, {{QStringLiteral("json_schema"), JSONValue::number(std::nan(""))}}};
        // JSON has no way to write NaN, so encoding throws instead of sending a damaged schema.
        // compactJSONString meets the same value without throwing.
        QVERIFY_THROWS_EXCEPTION(JsonError, request.encoded());
    }

    void responseDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<QString>("firstText");
        QTest::addColumn<bool>("hasUsage");
        QTest::addColumn<bool>("hasStopReason");

        // The shared fields come without braces or a trailing comma, so each row can add its own
        // content and close the object.
        const QByteArray head = R"("id":"m1","type":"message","role":"assistant","model":"claude-opus-4-7")";
        // A block may lack a text, which then reads as an empty string; only its type is required,
        // as the last row shows.
        QTest::newRow("thinking block without text")
            << QByteArray(
                   "{" + head +
                   R"(,"content":[{"type":"thinking","thinking":"hm"}],"stop_reason":"end_turn","usage":{"input_tokens":1,"output_tokens":2}})")
            << true << "" << true << true;
        // A null stop reason counts the same as a missing one.
        QTest::newRow("no usage, null stop reason")
            << QByteArray("{" + head + R"(,"content":[{"type":"text","text":"Hi"}],"stop_reason":null})") << true
            << "Hi" << false << false;
        // Usage may be missing as a whole, but once present it must hold the output token count.
        // For rows that must not decode, the remaining columns are fillers that are never
        // compared.
        QTest::newRow("usage without output tokens")
            << QByteArray("{" + head + R"(,"content":[],"usage":{"input_tokens":1}})") << false << "" << false << false;
        QTest::newRow("missing content") << QByteArray("{" + head + "}") << false << "" << false << false;
        QTest::newRow("block without type")
            << QByteArray("{" + head + R"(,"content":[{"text":"x"}]})") << false << "" << false << false;
    }

    void responseDecoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QFETCH(QString, firstText);
        QFETCH(bool, hasUsage);
        QFETCH(bool, hasStopReason);
        // Both outcomes are checked: a reply that decodes against expectation stops at the first
        // QVERIFY, and an unexpected JsonError fails in the handler.
        try {
            const AnthropicResponse response = AnthropicResponse::fromJson(json::parse(json));
            QVERIFY(decodes);
            // Content may be an empty list, and calling front() on that would be undefined
            // behaviour.
            QCOMPARE(response.content.empty() ? QString() : response.content.front().text, firstText);
            QCOMPARE(response.usage.has_value(), hasUsage);
            QCOMPARE(response.stopReason.has_value(), hasStopReason);
            if (hasUsage) {
                // Cache counts that the reply does not give stay unset instead of becoming zero.
                QVERIFY(!response.usage->cacheCreationInputTokens);
                QVERIFY(!response.usage->cacheReadInputTokens);
            }
        } catch (const JsonError &) {
            QVERIFY(!decodes);
        }
    }

    void roleOutsideUserAndAssistantFails()
    {
        QVERIFY_THROWS_EXCEPTION(JsonError,
                                 AnthropicMessage::fromJson(json::parse(R"({"role":"system","content":[]})")));
        // The same JSON with an allowed role decodes, so the failure above is due to the role and
        // not to the empty content.
        QCOMPARE(AnthropicMessage::fromJson(json::parse(R"({"role":"assistant","content":[]})")).role,
                 AnthropicMessage::Role::assistant);
    }

    void errorPayloadNeedsAllFourKeys()
    {
        const auto payload =
            AnthropicErrorPayload::decode(R"({"type":"error","error":{"type":"rate_limit_error","message":"slow"}})");
        QVERIFY(payload);
        QCOMPARE(payload->error.message, "slow");
        // The inner message is missing here, and the result is empty instead of an error with a
        // blank message.
        QVERIFY(!AnthropicErrorPayload::decode(R"({"type":"error","error":{"type":"rate_limit_error"}})"));
        // A body that is not JSON at all, such as a plain gateway page, must give an empty result
        // too, without throwing.
        QVERIFY(!AnthropicErrorPayload::decode("Bad gateway"));
    }

    void jsonValueDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<JSONValue>("expected");
        // The JSON syntax alone decides the kind: true does not become 1, and a quoted digit stays
        // a string.
        QTest::newRow("true is a boolean") << QByteArray("true") << JSONValue::boolean(true);
        QTest::newRow("one is a number") << QByteArray("1") << JSONValue::number(1.0);
        QTest::newRow("quoted digit is a string") << QByteArray("\"1\"") << JSONValue::string("1");
        QTest::newRow("null") << QByteArray("null") << JSONValue::null();
        QTest::newRow("empty object") << QByteArray("{}") << JSONValue::object({});
        QTest::newRow("nested") << QByteArray(R"({"b":[false,2.5],"a":{"c":null}})")
                                << JSONValue::object(
                                       {{"a", JSONValue::object({{"c", JSONValue::null()}})},
                                        {"b", JSONValue::array({JSONValue::boolean(false), JSONValue::number(2.5)})}});
    }

    void jsonValueDecoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(JSONValue, expected);
        QCOMPARE(JSONValue::decode(json), expected);
    }

    void jsonValueEquality()
    {
        const JSONValue notANumber = JSONValue::number(std::nan(""));
        // NaN is unequal even to itself under IEEE rules, and a JSONValue that holds it behaves
        // the same way.
        QVERIFY(!(notANumber == notANumber));
        // The kinds are compared as well as the contents, so true and 1 differ although C++ would
        // convert one to the other.
        QVERIFY(!(JSONValue::boolean(true) == JSONValue::number(1)));
        QCOMPARE(JSONValue::decode(R"({"x":1,"y":2})"), JSONValue::decode(R"({"y":2,"x":1})"));
    }

    void compactJSONString()
    {
        const JSONValue schema = JSONValue::object({
            {"zeta", JSONValue::string("a/b")},
            {"alpha", JSONValue::object({{"y", JSONValue::number(5)}, {"b", JSONValue::boolean(true)}})},
        });
        // Keys are sorted at each level, whatever order they were given in, which makes the text
        // the same for equal schemas. The slash is not escaped, and the number 5 is written
        // without a decimal part.
        QCOMPARE(schema.compactJSONString(), QStringLiteral(R"({"alpha":{"b":true,"y":5},"zeta":"a/b"})"));
        const JSONValue broken = JSONValue::object({{"n", JSONValue::number(std::nan(""))}});
        // One value that cannot be written replaces the whole text with an empty object, not just
        // the member n, and the caller sees no exception.
        QCOMPARE(broken.compactJSONString(), QStringLiteral("{}"));
    }
};

QTEST_GUILESS_MAIN(TestWireTypes)
#include "tst_wire_types.moc"
