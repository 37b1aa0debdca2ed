// Reads a critique reply the way a stream delivers it: in 16-byte and in
// 4 KB text deltas, beside one delta holding the whole reply. The full reply
// carries findings, a rubric, confirmations, mechanics and a letter; the cut
// reply stops inside a long findings section, where a parser that re-reads
// its open lists on every delta turns quadratic.
#include "critique/engine/CritiqueStreamParser.h"

#include <benchmark/benchmark.h>

using namespace scrivet;

namespace {

QString findings(qsizetype size)
{
    QString text = QStringLiteral("<findings>\n");
    for (int i = 1; text.size() < size; ++i)
        text += QStringLiteral("<finding number=\"%1\" category=\"structural\" paragraph=\"%2\" quote=\"a phrase from "
                               "the paragraph\" confidence=\"70\">\n<summary>The claim arrives late.</summary>\n"
                               "<reader_impact>The reader has to hold the evidence without knowing what it is for, "
                               "and drifts.</reader_impact>\n<recommendation>Move the claim to the top of the "
                               "paragraph.</recommendation>\n</finding>\n")
                    .arg(QString::number(i), QString::number(i % 30));
    return text;
}

QString fullReply(qsizetype size)
{
    QString reply = QStringLiteral("<readiness>not_yet: the argument arrives late.</readiness>\n<numeric_score>ungated"
                                   "</numeric_score>\n<central_argument>Ledgers shaped memory.</central_argument>\n"
                                   "<opening_hook>A strong entry.</opening_hook>\n<disengagement>paragraph 4: the list "
                                   "drags</disengagement>\n<recipient_simulation>none</recipient_simulation>\n");
    reply += findings(size * 4 / 10) + QStringLiteral("</findings>\n<rubric>\n");
    for (int i = 0; reply.size() < size * 55 / 100; ++i)
        reply +=
            QStringLiteral("<criterion id=\"c%1\" name=\"Criterion\" level=\"Proficient\" paragraphs=\"1, 3-5\">"
                           "<evidence>Where the paper stands and why (\u00b63).</evidence><next_level>Tie it to the "
                           "method.</next_level></criterion>\n")
                .arg(i);
    reply += QStringLiteral("</rubric>\n<confirmations>\n");
    for (int i = 1; reply.size() < size * 65 / 100; ++i)
        reply += QStringLiteral("<confirmation number=\"%1\" paragraph=\"0\"><summary>The entry as an opening."
                                "</summary><reader_impact>It puts the reader inside the archive.</reader_impact>"
                                "</confirmation>\n")
                     .arg(i);
    reply += QStringLiteral("</confirmations>\n<mechanics>\n");
    for (int i = 0; reply.size() < size * 80 / 100; ++i)
        reply += QStringLiteral("<item kind=\"grammar\" paragraph=\"2\"><quote>the ledgers was</quote><issue>Subject "
                                "and verb disagree.</issue><fix>the ledgers were</fix></item>\n");
    reply += QStringLiteral("</mechanics>\n<full_critique>\n");
    while (reply.size() < size - 20)
        reply += QStringLiteral("The paper's instinct for the telling entry is its strength. ");
    return reply + QStringLiteral("\n</full_critique>");
}

QString cutReply(qsizetype size)
{
    return QStringLiteral("<readiness>close: one gap.</readiness>\n") + findings(size);
}

void readReply(benchmark::State &state, const QString &reply)
{
    const qsizetype deltaSize = state.range(0) == 0 ? reply.size() : state.range(0);
    std::vector<AnthropicStreamEvent> events;
    for (qsizetype at = 0; at < reply.size(); at += deltaSize)
        events.push_back(AnthropicStreamEvent::textDelta(reply.mid(at, deltaSize)));
    events.push_back(AnthropicStreamEvent::messageStop());
    for (auto _ : state) {
        CritiqueStreamParser parser;
        std::size_t partials = 0;
        for (const AnthropicStreamEvent &event : events)
            partials += parser.take(event).size();
        benchmark::DoNotOptimize(partials);
    }
    state.SetBytesProcessed(state.iterations() * reply.size());
}

void BM_FullReply(benchmark::State &state)
{
    readReply(state, fullReply(state.range(1) * 1024));
}

void BM_StopsInFindings(benchmark::State &state)
{
    readReply(state, cutReply(state.range(1) * 1024));
}

} // namespace

// Delta size in characters (0 is the whole reply in one delta), reply size in
// KB; the 32 KB rows show the cost growing with the length, not its square.
BENCHMARK(BM_FullReply)->ArgsProduct({{0, 16, 4096}, {32, 64}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StopsInFindings)->ArgsProduct({{0, 16, 4096}, {32, 64}})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
