// The mentor's reply parser over a 32 KB reply (a short reply element, then a
// long revision) fed in 4-byte deltas, beside the same reply in one delta.
// Every search resumes where it stopped, so the fine-grained run should cost
// about what the single delta costs plus the per-delta handling that every
// consumer pays; the "plumbing" run shows that floor: the same deltas handed
// on as text-delta partials with no parsing at all.
#include "composition/services/CompositionReplyParser.h"

#include <benchmark/benchmark.h>

using namespace scrivet;

namespace {

constexpr qsizetype replySize = 32 * 1024;

QString reply()
{
    static const QString words[] = {QStringLiteral("The "),    QStringLiteral("ward "), QStringLiteral("went "),
                                    QStringLiteral("quiet, "), QStringLiteral("and "),  QStringLiteral("caf\u00e9 "),
                                    QStringLiteral("\u2014 "), QStringLiteral("< "),    QStringLiteral("<rev ")};
    const QString head = QStringLiteral("<reply>Here is the tighter version of the two paragraphs.</reply>\n"
                                        "<revision paragraphs=\"3-4\">\n");
    const QString tail = QStringLiteral("\n</revision>");
    QString text = head;
    for (qsizetype i = 0; text.size() < replySize - tail.size(); ++i)
        text += words[(i * 7) % std::size(words)];
    text.truncate(replySize - tail.size());
    return text + tail;
}

std::vector<AnthropicStreamEvent> deltas(qsizetype size)
{
    const QString text = reply();
    std::vector<AnthropicStreamEvent> events;
    for (qsizetype at = 0; at < text.size(); at += size)
        events.push_back(AnthropicStreamEvent::textDelta(text.mid(at, size)));
    events.push_back(AnthropicStreamEvent::messageDelta(QStringLiteral("end_turn"), 9000));
    events.push_back(AnthropicStreamEvent::messageStop());
    return events;
}

void BM_ReplyParser(benchmark::State &state)
{
    const std::vector<AnthropicStreamEvent> events = deltas(state.range(0));
    for (auto _ : state) {
        CompositionReplyParser parser;
        std::size_t partials = 0;
        for (const AnthropicStreamEvent &event : events)
            partials += parser.take(event).size();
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

} // namespace

BENCHMARK(BM_ReplyParser)->Arg(replySize)->Arg(4);
BENCHMARK(BM_Plumbing)->Arg(replySize)->Arg(4);

BENCHMARK_MAIN();
