// Event-stream parsing and event decoding of a recorded Messages API stream
// of text deltas, fed in random chunks of 1 to 4,096 bytes, as the HTTPS
// route receives it. Throughput is reported as bytes per second; the
// complexity fit over 16, 32 and 64 MB shows whether the work is linear.
#include "llm/LLMClient.h"
#include "llm/SSEParser.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace scrivet;

namespace {

// Generates a stream of server-sent events, cuts it into chunks and runs it through SSEParser,
// once with the events decoded and once with them merely counted. Both generators have fixed
// seeds, so at a given size the two benchmarks see the same bytes and the same cuts, and the
// difference between them is the cost of decoding. Each pass begins with a new parser state,
// carries it through every feed() in order and closes with finish().
QByteArray recordedStream(qsizetype size)
{
    // No word holds a quote or a backslash, so the text can go into the JSON without escaping. The
    // dash takes three bytes in UTF-8 and the accented letter two, so a chunk can end in the
    // middle of a character.
    static const QByteArray words[] = {"The ", "reader ",   "hears ",        "a ",           "claim, ", "then ",
                                       "the ", "evidence ", "\xe2\x80\x94 ", "caf\xc3\xa9 ", "and ",    "stakes. "};
    std::mt19937 random(7);
    QByteArray stream;
    // The loop stops at the first event that reaches the size, so the stream runs over by part of
    // that event and the closing one. The spare 512 bytes hold both without another allocation.
    stream.reserve(size + 512);
    stream += "event: message_start\ndata: "
              "{\"type\":\"message_start\",\"message\":{\"id\":\"m\",\"usage\":{\"input_tokens\":9}}}\n\n";
    while (stream.size() < size) {
        QByteArray text;
        // The limit is drawn again at each test, so a text has one to six words and leans towards
        // few: the second word comes 5 times in 6, the third then 4 times in 6.
        for (int i = 0; i < 1 + int(random() % 6); ++i)
            text += words[random() % std::size(words)];
        stream += "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"index\":0,"
                  "\"delta\":{\"type\":\"text_delta\",\"text\":\"" +
            text + "\"}}\n\n";
    }
    stream += "event: message_stop\ndata: {\"type\":\"message_stop\"}\n\n";
    return stream;
}

std::vector<qsizetype> chunkSizes(qsizetype total)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<qsizetype> size(1, 4096);
    std::vector<qsizetype> sizes;
    for (qsizetype fed = 0; fed < total;) {
        // The last chunk is cut to what is left: of 5,000 bytes, draws of 4,096 and 2,000 give
        // 4,096 and 904. The sizes must add up to the total exactly, as the feeding loops slice
        // the stream by them without a check of their own.
        sizes.push_back(std::min(size(random), total - fed));
        fed += sizes.back();
    }
    return sizes;
}

void parseAndDecode(benchmark::State &state)
{
    const qsizetype megabytes = state.range(0);
    const QByteArray stream = recordedStream(megabytes * 1024 * 1024);
    const std::vector<qsizetype> sizes = chunkSizes(stream.size());
    for (auto _ : state) {
        qsizetype characters = 0;
        SSEParser::State parser;
        const SSEParser::Sink sink = [&](SSEParser::Event event) {
            if (auto decoded = LLMClient::decodeStreamEvent(event.event, event.data)) {
                if (const auto *delta = decoded->asTextDelta())
                    characters += delta->text.size();
            }
        };
        qsizetype offset = 0;
        for (qsizetype size : sizes) {
            SSEParser::feed(QByteArrayView(stream).sliced(offset, size), parser, sink);
            offset += size;
        }
        SSEParser::finish(parser, sink);
        benchmark::DoNotOptimize(characters);
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
    state.SetComplexityN(stream.size());
}

void parseOnly(benchmark::State &state)
{
    const QByteArray stream = recordedStream(state.range(0) * 1024 * 1024);
    const std::vector<qsizetype> sizes = chunkSizes(stream.size());
    for (auto _ : state) {
        qsizetype events = 0;
        SSEParser::State parser;
        const SSEParser::Sink sink = [&](SSEParser::Event) { ++events; };
        qsizetype offset = 0;
        for (qsizetype size : sizes) {
            SSEParser::feed(QByteArrayView(stream).sliced(offset, size), parser, sink);
            offset += size;
        }
        SSEParser::finish(parser, sink);
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
    state.SetComplexityN(stream.size());
}

} // namespace

BENCHMARK(parseAndDecode)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(parseOnly)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
