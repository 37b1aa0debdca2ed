#pragma once

// Shared checks of the composition services: request bodies as the fake
// server received them, reply texts cut every way, and streams run to their
// end.

#include "ApiClientHarness.h"
#include "Awaiting.h"
#include "ReplyDeliveries.h"
#include "llm/AnthropicStreamEvent.h"
#include "llm/PartialStream.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QTimer>
#include <vector>

namespace scrivet::testing {

inline QJsonObject ephemeralText(const QString &text)
{
    return {{QStringLiteral("type"), QStringLiteral("text")},
            {QStringLiteral("text"), text},
            {QStringLiteral("cache_control"), QJsonObject{{QStringLiteral("type"), QStringLiteral("ephemeral")}}}};
}

inline QJsonObject plainText(const QString &text)
{
    return {{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}};
}

inline QJsonObject message(const QString &role, const QJsonArray &content)
{
    return {{QStringLiteral("role"), role}, {QStringLiteral("content"), content}};
}

// A request body: the model, the limit, one cached system block, messages.
inline QJsonObject requestBody(qint64 maxTokens, const QString &system, const QJsonArray &messages, bool stream)
{
    return {{QStringLiteral("model"), QStringLiteral("claude-opus-4-7")},
            {QStringLiteral("max_tokens"), maxTokens},
            {QStringLiteral("system"), QJsonArray{ephemeralText(system)}},
            {QStringLiteral("messages"), messages},
            {QStringLiteral("stream"), stream}};
}

// A one-message whole request under a cached system prompt.
inline QJsonObject wholeBody(qint64 maxTokens, const QString &system, const QString &user)
{
    return requestBody(maxTokens, system, QJsonArray{message(QStringLiteral("user"), {plainText(user)})}, false);
}

// The reply cut whole, in two at every position and one character at a
// time. A cut never splits a surrogate pair, as the model's deltas never do.
inline QList<QStringList> everySplit(const QString &reply)
{
    QList<QStringList> splits{{reply}};
    for (qsizetype at = 1; at < reply.size(); ++at) {
        if (reply[at].isLowSurrogate())
            continue;
        splits.append({reply.first(at), reply.sliced(at)});
    }
    QStringList single;
    for (qsizetype at = 0; at < reply.size(); ++at) {
        const qsizetype length = reply[at].isHighSurrogate() ? 2 : 1;
        single.append(reply.sliced(at, length));
        at += length - 1;
    }
    splits.append(single);
    return splits;
}

inline std::vector<AnthropicStreamEvent>
deltaEvents(const QStringList &deltas, const std::optional<QString> &stopReason = QStringLiteral("end_turn"),
            bool withStop = true)
{
    std::vector<AnthropicStreamEvent> events;
    for (const QString &delta : deltas)
        events.push_back(AnthropicStreamEvent::textDelta(delta));
    if (stopReason)
        events.push_back(AnthropicStreamEvent::messageDelta(stopReason, 5));
    if (withStop)
        events.push_back(AnthropicStreamEvent::messageStop());
    return events;
}

// Runs `parser` over `events` as a stream would feed it, one event at a time.
template <typename Parser>
auto runParser(Parser parser, const std::vector<AnthropicStreamEvent> &events)
{
    if constexpr (ReadsDeliveries<Parser>) {
        return readInDeliveries(std::move(parser), events, 1);
    } else {
        decltype(parser.finish()) out;
        for (const AnthropicStreamEvent &event : events) {
            for (auto &partial : parser.take(event))
                out.push_back(std::move(partial));
            if (parser.isFinished())
                return out;
        }
        for (auto &partial : parser.finish())
            out.push_back(std::move(partial));
        return out;
    }
}

// Runs the event loop until the stream ends and returns every partial.
template <typename Partial>
std::vector<Partial> drainPartials(PartialStream<Partial> &stream, int timeoutMs = 10000)
{
    QEventLoop loop;
    QObject::connect(&stream, &PartialStreamBase::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!stream.isFinished())
        loop.exec();
    return stream.takePartials();
}

// An event stream that sends `deltas`, then a message delta with
// `stopReason`, then the stop.
inline QByteArray streamWithStop(const QStringList &deltas, const QString &stopReason)
{
    QByteArray stream = StreamEvents::messageStart();
    for (const QString &delta : deltas)
        stream += StreamEvents::textDelta(delta);
    stream += StreamEvents::messageDelta(stopReason, 5);
    stream += StreamEvents::messageStop();
    return stream;
}

} // namespace scrivet::testing
