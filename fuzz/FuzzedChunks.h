#pragma once

// Splits fuzzer input into a reply and the sizes of the deltas it arrives
// in: the first byte says how many sizes follow (up to 31), each size byte
// is a delta length of 1 to 256 UTF-16 units, used in turn; the rest of the
// input is the reply, read as UTF-8. A cut never splits a surrogate pair.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace scrivet::fuzz {

struct ChunkedReply {
    QString reply;
    QStringList deltas;
};

inline ChunkedReply chunkedReply(const uint8_t *data, size_t size)
{
    ChunkedReply result;
    if (size == 0)
        return result;
    const size_t count = std::min<size_t>(data[0] % 32, size - 1);
    std::vector<qsizetype> sizes;
    for (size_t i = 0; i < count; ++i)
        sizes.push_back(qsizetype(data[1 + i]) + 1);
    if (sizes.empty())
        sizes.push_back(1 << 20);
    result.reply = QString::fromUtf8(reinterpret_cast<const char *>(data + 1 + count), qsizetype(size - 1 - count));
    qsizetype at = 0;
    for (size_t i = 0; at < result.reply.size(); ++i) {
        qsizetype length = std::min(sizes[i % sizes.size()], result.reply.size() - at);
        if (at + length < result.reply.size() && result.reply[at + length].isLowSurrogate())
            ++length;
        result.deltas.append(result.reply.sliced(at, length));
        at += length;
    }
    return result;
}

} // namespace scrivet::fuzz
