// Reads a 40 KB requirements-audit reply the way a stream delivers it: in
// 1-byte and in 4 KB text deltas, beside one delta holding the whole reply.
// The second reply is one element whose closing tag never comes, the case in
// which a reader that rescans its buffer on every delta turns quadratic.
#include "brief/engine/RequirementsAuditStreamReader.h"

#include <benchmark/benchmark.h>

using namespace scrivet;

namespace {

QString auditReply(qsizetype replySize)
{
    QString reply;
    for (int i = 0; reply.size() < replySize; ++i) {
        reply += QStringLiteral("<requirement id=\"R%1\" status=\"%2\" paragraphs=\"%3, %4-%5\">The paper states this "
                                "in the opening and returns to it with a worked example\n   near the close of the "
                                "section.</requirement>\n")
                     .arg(QString::number(i % 60), i % 3 ? QStringLiteral("met") : QStringLiteral("thin"),
                          QString::number(i % 40), QString::number(i % 7), QString::number(i % 7 + 3));
        if (i % 10 == 9)
            reply += QStringLiteral("<link from=\"Step %1\" to=\"Step %2\" status=\"inferred\" paragraphs=\"\u00B6%1\">"
                                    "Both ideas are there but the paper never joins them.</link>\n")
                         .arg(QString::number(i), QString::number(i + 1));
    }
    return reply.left(replySize);
}

QString unclosedReply(qsizetype replySize)
{
    QString reply = QStringLiteral("<requirement id=\"R1\" status=\"met\" paragraphs=\"1\">");
    while (reply.size() < replySize)
        reply += QStringLiteral("a reason that runs on without its closing tag ");
    return reply.left(replySize);
}

void readReply(benchmark::State &state, const QString &reply)
{
    const qsizetype deltaSize = state.range(0) == 0 ? reply.size() : state.range(0);
    std::vector<QString> deltas;
    for (qsizetype at = 0; at < reply.size(); at += deltaSize)
        deltas.push_back(reply.mid(at, deltaSize));
    std::vector<AnthropicStreamEvent> events;
    for (QString &delta : deltas)
        events.push_back(AnthropicStreamEvent::textDelta(std::move(delta)));
    events.push_back(AnthropicStreamEvent::messageStop());
    for (auto _ : state) {
        RequirementsAuditStreamReader reader{RequirementsAudit()};
        std::size_t partials = 0;
        for (const AnthropicStreamEvent &event : events)
            partials += reader.take(event).size();
        benchmark::DoNotOptimize(partials);
    }
    state.SetBytesProcessed(state.iterations() * reply.size());
}

void BM_AuditReply(benchmark::State &state)
{
    readReply(state, auditReply(state.range(1) * 1024));
}

void BM_UnclosedElement(benchmark::State &state)
{
    readReply(state, unclosedReply(state.range(1) * 1024));
}

} // namespace

// Delta size in characters (0 is the whole reply in one delta), reply size in
// KB; the 20 KB rows show the cost growing with the length, not its square.
BENCHMARK(BM_AuditReply)
    ->ArgsProduct({{0, 1, 4096}, {40}})
    ->Args({1, 20})
    ->Args({0, 20})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnclosedElement)->ArgsProduct({{0, 1, 4096}, {40}})->Args({1, 20})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
