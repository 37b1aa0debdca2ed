// The mentor's reply parser over a 32 KB reply (a short reply element, then a
// long revision) fed in 4-byte deltas, beside the same reply in one delta.
// The parser reads a delivery of events at a time (what the stream holds at
// one turn of the event loop): the deltas are read one per delivery (a slow
// stream), 16 per delivery, and 64 (256 characters, what the margin's
// streaming benchmark hands over per frame). Every search resumes where it
// stopped and a delivery's text goes on as one delta, so the fine-grained
// runs should cost about what the single delta costs plus the per-delivery
// handling; the "plumbing" run shows what handing on each 4-byte delta by
// itself costs with no parsing at all.
#include "composition/services/CompositionReplyParser.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <span>

using namespace scrivet;

namespace {

constexpr qsizetype replySize = 32 * 1024;

// A short reply element and a long revision, or (`withRevision` false) one
// long reply element.
QString reply(bool withRevision)
{
    static const QString words[] = {QStringLiteral("The "),    QStringLiteral("ward "), QStringLiteral("went "),
                                    QStringLiteral("quiet, "), QStringLiteral("and "),  QStringLiteral("caf\u00e9 "),
                                    QStringLiteral("\u2014 "), QStringLiteral("< "),    QStringLiteral("<rev ")};
    const QString head = withRevision ? QStringLiteral("<reply>Here is the tighter version of the two paragraphs."
                                                       "</reply>\n<revision paragraphs=\"3-4\">\n")
                                      : QStringLiteral("<reply>");
    const QString tail = withRevision ? QStringLiteral("\n</revision>") : QStringLiteral("</reply>");
    QString text = head;
    for (qsizetype i = 0; text.size() < replySize - tail.size(); ++i)
        text += words[(i * 7) % std::size(words)];
    text.truncate(replySize - tail.size());
    return text + tail;
}

std::vector<AnthropicStreamEvent> deltas(qsizetype size, bool withRevision = true)
{
    const QString text = reply(withRevision);
    std::vector<AnthropicStreamEvent> events;
    for (qsizetype at = 0; at < text.size(); at += size)
        events.push_back(AnthropicStreamEvent::textDelta(text.mid(at, size)));
    events.push_back(AnthropicStreamEvent::messageDelta(QStringLiteral("end_turn"), 9000));
    events.push_back(AnthropicStreamEvent::messageStop());
    return events;
}

void BM_ReplyParser(benchmark::State &state)
{
    const std::vector<AnthropicStreamEvent> events = deltas(state.range(0), state.range(2) != 0);
    const std::span<const AnthropicStreamEvent> all(events);
    const auto perDelivery = std::size_t(state.range(1));
    for (auto _ : state) {
        CompositionReplyParser parser;
        std::size_t partials = 0;
        for (std::size_t at = 0; at < all.size(); at += perDelivery)
            partials += parser.read(all.subspan(at, std::min(perDelivery, all.size() - at))).size();
        benchmark::DoNotOptimize(partials);
    }
    state.SetBytesProcessed(state.iterations() * replySize * 2);
    state.counters["deltas"] = double(events.size() - 2);
}

void BM_Plumbing(benchmark::State &state)
{
    const std::vector<AnthropicStreamEvent> events = deltas(state.range(0));
    for (auto _ : state) {
        QString buffer;
        std::size_t partials = 0;
        for (const AnthropicStreamEvent &event : events) {
            std::vector<CompositionReplyPartial> out;
            if (const auto *delta = event.asTextDelta()) {
                buffer += delta->text;
                out.push_back(CompositionReplyPartial::textDelta(delta->text));
            }
            partials += out.size();
        }
        benchmark::DoNotOptimize(partials);
    }
    state.SetBytesProcessed(state.iterations() * replySize * 2);
}

// The floor under any reader of these deltas: each delta's text copied
// into one buffer, nothing else.
void BM_CopyOnly(benchmark::State &state)
{
    const std::vector<AnthropicStreamEvent> events = deltas(state.range(0));
    for (auto _ : state) {
        QString buffer;
        for (const AnthropicStreamEvent &event : events) {
            if (const auto *delta = event.asTextDelta())
                buffer += delta->text;
        }
        benchmark::DoNotOptimize(buffer.size());
    }
    state.SetBytesProcessed(state.iterations() * replySize * 2);
}

} // namespace

BENCHMARK(BM_ReplyParser)
    ->ArgNames({"deltaSize", "perDelivery", "revision"})
    ->ArgsProduct({{replySize}, {1}, {1, 0}})
    ->ArgsProduct({{4}, {1, 16, 64}, {1, 0}});
BENCHMARK(BM_Plumbing)->Arg(replySize)->Arg(4);
BENCHMARK(BM_CopyOnly)->Arg(replySize)->Arg(4);

BENCHMARK_MAIN();
