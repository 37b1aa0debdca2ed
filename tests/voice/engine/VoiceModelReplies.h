/*
 * Scripts model replies for tests of the voice model calls and checks the requests those calls
 * send. A test queues the reply from blocksReply, starts its call, and waits with awaitedError
 * when the outcome is a failure. Once a request has been recorded, verifyVoiceRequest compares it
 * with the shared settings and the values that vary by call. The helpers keep no state between
 * uses.
 */
#pragma once

#include "ApiClientHarness.h"
#include "Awaiting.h"
#include "ScriptedReply.h"
#include "core/Json.h"
#include "llm/JSONValue.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QTest>

namespace scrivet {

// A whole Messages API reply holding the given text blocks, in order.
inline ScriptedReply blocksReply(const QStringList &texts, const QString &stopReason = QStringLiteral("end_turn"))
{
    Json::Array blocks;
    // Each text becomes its own block, so the list's order is the order of the content array, and
    // an empty list gives an empty array.
    for (const QString &text : texts)
        blocks.push_back(Json::object({{"type", "text"}, {"text", text}}));
    const Json reply = Json::object({
        {"id", "msg_voice"},
        {"type", "message"},
        {"role", "assistant"},
        {"model", "claude-opus-5"},
        {"content", Json::array(std::move(blocks))},
        {"stop_reason", stopReason},
        {"stop_sequence", nullptr},
        {"usage", Json::object({{"input_tokens", 10}, {"output_tokens", 5}})},
    });
    return ScriptedReply::body(200, writeJson(reply));
}

// Runs the event loop until `future` finishes and returns its LLMError.
template <typename T>
std::optional<LLMError> awaitedError(const QFuture<T> &future)
{
    // A timeout is returned as a network error, not as an empty optional, so a hung call cannot
    // pass for one that finished without error.
    if (!awaitFuture(future))
        return LLMError::network(QStringLiteral("the test timed out"));
    return futureError(future);
}

// The body of the one request the server received, checked field by field
// against the settings every voice model call shares.
inline void verifyVoiceRequest(const RecordedRequest &sent, const QString &systemPrompt, const QString &userMessage,
                               const JSONValue &schema, const QString &effort, qint64 maxTokens)
{
    // A failing check returns from this helper only; the calling test records the failure and runs
    // on.
    const QJsonObject body = sent.jsonBody();
    QCOMPARE(sent.header("anthropic-beta"), QByteArray("prompt-caching-2024-07-31,server-side-fallback-2026-07-01"));
    QCOMPARE(body.value("model").toString(), QStringLiteral("claude-opus-5"));
    QCOMPARE(body.value("max_tokens").toInteger(), maxTokens);
    // The default of true makes a missing "stream" field fail, since only an explicit false
    // passes.
    QCOMPARE(body.value("stream").toBool(true), false);
    QCOMPARE(body.value("thinking").toObject(), (QJsonObject{{"type", "adaptive"}}));
    QCOMPARE(body.value("fallbacks").toString(), QStringLiteral("default"));
    const QJsonArray system = body.value("system").toArray();
    QCOMPARE(system.size(), 1);
    QCOMPARE(
        system.at(0).toObject(),
        (QJsonObject{{"type", "text"}, {"text", systemPrompt}, {"cache_control", QJsonObject{{"type", "ephemeral"}}}}));
    const QJsonArray messages = body.value("messages").toArray();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(
        messages.at(0).toObject(),
        (QJsonObject{{"role", "user"}, {"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", userMessage}}}}}));
    const QJsonObject output = body.value("output_config").toObject();
    QCOMPARE(output.value("effort").toString(), effort);
    QCOMPARE(output.value("format").toObject().value("type").toString(), QStringLiteral("json_schema"));
    QVERIFY(JSONValue::fromQJsonValue(output.value("format").toObject().value("schema")) == schema);
    // The eight keys are the ones read above: model, max_tokens, stream, thinking, fallbacks,
    // system, messages and output_config. A new top-level field fails here until it is checked and
    // counted.
    QCOMPARE(body.keys().size(), 8);
}

} // namespace scrivet
