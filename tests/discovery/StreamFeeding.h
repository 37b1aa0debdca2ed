#pragma once

#include "llm/AnthropicStreamEvent.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace scrivet {

// The ways of cutting a reply into deltas that the parser tests try: whole,
// in two at every position, and one character at a time. A cut never splits
// a surrogate pair, as the model's deltas never do.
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

inline std::vector<AnthropicStreamEvent> deltaEvents(const QStringList &deltas, bool withStop = true)
{
    std::vector<AnthropicStreamEvent> events;
    for (const QString &delta : deltas)
        events.push_back(AnthropicStreamEvent::textDelta(delta));
    if (withStop)
        events.push_back(AnthropicStreamEvent::messageStop());
    return events;
}

// Runs `parser` over `events` as a stream would feed it.
template <typename Parser>
auto runParser(Parser parser, const std::vector<AnthropicStreamEvent> &events)
{
    decltype(parser.finish()) out;
    for (const AnthropicStreamEvent &event : events) {
        for (auto &partial : parser.take(event))
            out.push_back(std::move(partial));
    }
    for (auto &partial : parser.finish())
        out.push_back(std::move(partial));
    return out;
}

} // namespace scrivet
