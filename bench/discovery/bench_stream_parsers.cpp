// The two stream parsers of the discovery interview over a 64 KB reply
// delivered in 1-byte, 16-byte and 4 KB deltas, beside the same reply in one
// delta (one pass over the final text). The "plumbing" runs hand each delta
// through the same event and partial types with no parsing at all, to show
// what part of a fine-grained run is the per-delta cost every consumer pays.
// A 16 KB reply is run too: time per byte stays flat when the work is linear.
//
// Then an opener of 16 KB or 5 MB read as it streams: 16-character deltas,
// 256 of them to a frame. The longest frame should not grow with the opener.
#include "LongestFrame.h"
#include "discovery/DiscoveryTurnParser.h"
#include "discovery/OpenerStreamParser.h"

#include <benchmark/benchmark.h>

using namespace scrivet;

namespace {

QString filler(qsizetype size)
{
    static const QString words[] = {QStringLiteral("The "),    QStringLiteral("kitchen "), QStringLiteral("went "),
                                    QStringLiteral("quiet, "), QStringLiteral("and "),     QStringLiteral("caf\u00e9 "),
                                    QStringLiteral("\u2014 "), QStringLiteral("< "),       QStringLiteral("stakes. ")};
    QString text;
    for (qsizetype i = 0; text.size() < size; ++i)
        text += words[(i * 7) % std::size(words)];
    text.truncate(size);
    return text;
}

QString mentorReply(qsizetype size)
{
    const QString tail = QStringLiteral("</follow_up>\n<sufficiency level=\"growing\">Anchor landed.</sufficiency>\n"
                                        "<current_beat>texture</current_beat>\n<elevated>the kitchen</elevated>\n");
    const QString head = QStringLiteral("<follow_up>");
    return head + filler(size - head.size() - tail.size()) + tail;
}

QString openerReply(qsizetype size)
{
    const QString head =
        QStringLiteral("<classification><form>essay</form><mode>narrative</mode><modifiers>artistic</modifiers>"
                       "</classification>\n<opener>");
    const QString tail = QStringLiteral("</opener>");
    return head + filler(size - head.size() - tail.size()) + tail;
}

std::vector<AnthropicStreamEvent> deltas(const QString &reply, qsizetype size)
{
    std::vector<AnthropicStreamEvent> events;
    for (qsizetype at = 0; at < reply.size(); at += size)
        events.push_back(AnthropicStreamEvent::textDelta(reply.mid(at, size)));
    events.push_back(AnthropicStreamEvent::messageStop());
    return events;
}

template <typename Parser>
void run(benchmark::State &state, const QString &reply)
{
    const std::vector<AnthropicStreamEvent> events = deltas(reply, state.range(1));
    for (auto _ : state) {
        Parser parser;
        std::size_t partials = 0;
        for (const AnthropicStreamEvent &event : events)
            partials += parser.take(event).size();
        benchmark::DoNotOptimize(partials);
    }
    state.SetBytesProcessed(state.iterations() * reply.size());
    state.counters["deltas"] = double(events.size() - 1);
}

// Each delta handed on as a partial with no parsing: the floor under any
// parser that reports every delta.
void BM_Plumbing(benchmark::State &state)
{
    const QString reply = mentorReply(state.range(0));
    const std::vector<AnthropicStreamEvent> events = deltas(reply, state.range(1));
    for (auto _ : state) {
        QString buffer;
        std::size_t partials = 0;
        for (const AnthropicStreamEvent &event : events) {
            std::vector<DiscoveryPartial> out;
            if (const auto *delta = event.asTextDelta()) {
                buffer += delta->text;
                out.push_back({DiscoveryPartial::TextDelta{delta->text}});
            }
            partials += out.size();
        }
        benchmark::DoNotOptimize(partials);
    }
    state.SetBytesProcessed(state.iterations() * reply.size());
}

void BM_MentorTurn(benchmark::State &state)
{
    run<DiscoveryTurnParser>(state, mentorReply(state.range(0)));
}

void BM_Opener(benchmark::State &state)
{
    run<OpenerStreamParser>(state, openerReply(state.range(0)));
}

void BM_LongOpenerFrames(benchmark::State &state)
{
    const std::vector<AnthropicStreamEvent> events = deltas(openerReply(state.range(0)), 16);
    constexpr std::size_t perFrame = 256;
    LongestFrame longest;
    for (auto _ : state) {
        OpenerStreamParser parser;
        std::size_t partials = 0;
        for (std::size_t at = 0; at < events.size(); at += perFrame) {
            longest.time([&] {
                for (std::size_t event = at; event < std::min(events.size(), at + perFrame); ++event)
                    partials += parser.take(events[event]).size();
            });
        }
        benchmark::DoNotOptimize(partials);
    }
    longest.report(state, "frameMs", "frameCpuMs");
}

void sizes(benchmark::internal::Benchmark *b)
{
    for (const int64_t reply : {16 * 1024, 64 * 1024}) {
        for (const int64_t delta : {int64_t(1), int64_t(16), int64_t(4096), reply})
            b->Args({reply, delta});
    }
    b->ArgNames({"reply", "delta"});
}

} // namespace

BENCHMARK(BM_MentorTurn)->Apply(sizes);
BENCHMARK(BM_Opener)->Apply(sizes);
BENCHMARK(BM_Plumbing)->Apply(sizes);
BENCHMARK(BM_LongOpenerFrames)
    ->ArgName("reply")
    ->Arg(16 * 1024)
    ->Arg(5 * 1024 * 1024)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Apply(repeatedForTheWorst);

BENCHMARK_MAIN();
