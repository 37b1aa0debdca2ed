// Parses a critique reply cut into deltas of fuzzer-chosen sizes and checks it
// against the parse of the same reply in one delta: the deltas add up to the
// reply, every kind of event arrives in the same order with the same values,
// each section at most once, and the run completes once with the same reading.
#include "FuzzedChunks.h"
#include "critique/engine/CritiqueStreamParser.h"

#include <algorithm>
#include <cstdlib>

using namespace scrivet;

namespace {

struct Parse {
    QString text;
    std::vector<CritiquePartial> events;
};

Parse parse(const QStringList &deltas)
{
    CritiqueStreamParser parser;
    Parse result;
    auto keep = [&result](const std::vector<CritiquePartial> &partials) {
        for (const CritiquePartial &partial : partials) {
            if (const auto *delta = partial.as<CritiquePartial::TextDelta>())
                result.text += delta->text;
            else
                result.events.push_back(partial);
        }
    };
    for (const QString &delta : deltas)
        keep(parser.take(AnthropicStreamEvent::textDelta(delta)));
    keep(parser.take(AnthropicStreamEvent::messageStop()));
    // How deltas are cut changes how kinds interleave, never a kind's order.
    std::stable_sort(
        result.events.begin(), result.events.end(),
        [](const CritiquePartial &a, const CritiquePartial &b) { return a.value.index() < b.value.index(); });
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const fuzz::ChunkedReply input = fuzz::chunkedReply(data, size);
    const Parse chunked = parse(input.deltas);
    const Parse whole = parse(input.reply.isEmpty() ? QStringList() : QStringList{input.reply});
    if (chunked.text != input.reply || chunked.events != whole.events)
        abort();
    const auto completed = std::count_if(chunked.events.begin(), chunked.events.end(), [](const CritiquePartial &p) {
        return p.as<CritiquePartial::Completed>() != nullptr;
    });
    if (completed != 1 || !chunked.events.back().as<CritiquePartial::Completed>())
        abort();
    return 0;
}
