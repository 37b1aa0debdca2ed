#pragma once

#include "ApiClientHarness.h"
#include "Awaiting.h"
#include "ScriptedReply.h"
#include "core/Json.h"

#include <QFuture>
#include <QStringList>
#include <optional>

namespace scrivet {

// A whole Messages API reply holding the given text blocks, in order.
inline ScriptedReply briefReply(const QStringList &texts)
{
    Json::Array blocks;
    for (const QString &text : texts)
        blocks.push_back(Json::object({{"type", "text"}, {"text", text}}));
    const Json reply = Json::object({
        {"id", "msg_brief"},
        {"type", "message"},
        {"role", "assistant"},
        {"model", "claude-opus-4-7"},
        {"content", Json::array(std::move(blocks))},
        {"stop_reason", "end_turn"},
        {"stop_sequence", nullptr},
        {"usage", Json::object({{"input_tokens", 10}, {"output_tokens", 5}})},
    });
    return ScriptedReply::body(200, writeJson(reply));
}

// The error of type E a finished future failed with, if it failed with one.
template <typename E, typename T>
std::optional<E> failureOf(QFuture<T> future)
{
    awaitFuture(future);
    try {
        future.waitForFinished();
    } catch (const E &error) {
        return error;
    } catch (...) {
    }
    return std::nullopt;
}

// The folder of the committed brief fixtures.
inline QString briefFixture(const QString &name)
{
    return qEnvironmentVariable("SCRIVET_TEST_FIXTURES") + QStringLiteral("/brief/") + name;
}

} // namespace scrivet
