// Feeds one event-stream body in chunks the fuzzer chooses and checks that the
// events are exactly those of the same body fed in one chunk.
//
// Input layout: the first byte gives the number of cuts (0-31), the next bytes
// give each chunk's length (0-255), and the rest is the body. Whatever the
// cuts leave over is fed as the last chunk.
#include "llm/SSEParser.h"

#include <QList>

#include <cstdint>
#include <cstdlib>

namespace SSE = scrivet::SSEParser;

namespace {

QList<SSE::Event> parseInChunks(QByteArrayView body, const QList<qsizetype> &lengths)
{
    QList<SSE::Event> events;
    const SSE::Sink sink = [&events](SSE::Event event) { events.append(std::move(event)); };
    SSE::State state;
    qsizetype offset = 0;
    for (const qsizetype length : lengths) {
        const qsizetype taken = std::min(length, body.size() - offset);
        SSE::feed(body.sliced(offset, taken), state, sink);
        offset += taken;
    }
    SSE::feed(body.sliced(offset), state, sink);
    SSE::finish(state, sink);
    return events;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype cuts = std::min<qsizetype>(input.at(0) & 0x1f, input.size() - 1);
    QList<qsizetype> lengths;
    for (qsizetype i = 1; i <= cuts; ++i)
        lengths.append(static_cast<unsigned char>(input.at(i)));
    const QByteArrayView body = input.sliced(1 + cuts);

    if (parseInChunks(body, lengths) != parseInChunks(body, {}))
        std::abort();
    return 0;
}
