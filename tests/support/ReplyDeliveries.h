#pragma once

// A streamed reply cut the ways a stream can cut it: into text deltas of any
// size, and the events into deliveries (what one turn of the event loop
// hands a reader).

#include "llm/AnthropicStreamEvent.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <span>
#include <vector>

namespace scrivet::testing {

// The reply in pieces of about `size` characters; a piece never ends between
// the two halves of a surrogate pair, as the model's deltas never do.
inline QStringList piecesOf(const QString &reply, qsizetype size)
{
    QStringList pieces;
    for (qsizetype at = 0; at < reply.size();) {
        qsizetype end = std::min(reply.size(), at + size);
        if (end < reply.size() && reply[end].isLowSurrogate())
            ++end;
        pieces.append(reply.sliced(at, end - at));
        at = end;
    }
    return pieces;
}

// The reply cut at random points into pieces of 1 to 12 characters, the
// same for the same seed.
inline QStringList randomPieces(const QString &reply, quint32 seed)
{
    QRandomGenerator random(seed);
    QStringList pieces;
    for (qsizetype at = 0; at < reply.size();) {
        qsizetype end = std::min(reply.size(), at + 1 + random.bounded(12));
        if (end < reply.size() && reply[end].isLowSurrogate())
            ++end;
        pieces.append(reply.sliced(at, end - at));
        at = end;
    }
    return pieces;
}

// Whole, by 1, 4 and 16 characters, and at three sets of random cut points.
inline QList<QStringList> replyCuts(const QString &reply)
{
    return {{reply},
            piecesOf(reply, 1),
            piecesOf(reply, 4),
            piecesOf(reply, 16),
            randomPieces(reply, 7),
            randomPieces(reply, 1871),
            randomPieces(reply, 40503)};
}

// Runs a reader of whole deliveries over `events`, `perDelivery` events at a
// time, then its final steps, and returns every partial in order.
template <typename Reader>
auto readInDeliveries(Reader reader, const std::vector<AnthropicStreamEvent> &events, std::size_t perDelivery)
{
    decltype(reader.finish()) out;
    const std::span<const AnthropicStreamEvent> all(events);
    for (std::size_t at = 0; at < all.size() && !reader.isFinished(); at += perDelivery) {
        for (auto &partial : reader.read(all.subspan(at, std::min(perDelivery, all.size() - at))))
            out.push_back(std::move(partial));
    }
    for (auto &partial : reader.finish())
        out.push_back(std::move(partial));
    return out;
}

} // namespace scrivet::testing
