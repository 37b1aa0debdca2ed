// Parses a mentor reply cut into deltas of fuzzer-chosen sizes and checks it
// against the parse of the same reply in one delta: the same completed turn,
// the same one-shot events with the same values, and the raw text passed on
// whole.
#include "FuzzedChunks.h"
#include "discovery/DiscoveryTurnParser.h"

#include <cstdlib>

using namespace scrivet;

namespace {

struct Parse {
    QString raw;
    std::vector<DiscoveryPartial> tagged; // every event but the text deltas, in order
};

Parse parse(const QStringList &deltas)
{
    DiscoveryTurnParser parser;
    Parse result;
    auto keep = [&result](std::vector<DiscoveryPartial> partials) {
        for (DiscoveryPartial &partial : partials) {
            if (const auto *delta = std::get_if<DiscoveryPartial::TextDelta>(&partial.value))
                result.raw += delta->text;
            else
                result.tagged.push_back(std::move(partial));
        }
    };
    for (const QString &delta : deltas)
        keep(parser.take(AnthropicStreamEvent::textDelta(delta)));
    keep(parser.take(AnthropicStreamEvent::messageStop()));
    return result;
}

// Events of one case, whatever their order among the others.
std::vector<DiscoveryPartial> ofCase(const std::vector<DiscoveryPartial> &tagged, std::size_t index)
{
    std::vector<DiscoveryPartial> found;
    for (const DiscoveryPartial &partial : tagged) {
        if (partial.value.index() == index)
            found.push_back(partial);
    }
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const fuzz::ChunkedReply input = fuzz::chunkedReply(data, size);
    const Parse chunked = parse(input.deltas);
    const Parse whole = parse(input.reply.isEmpty() ? QStringList() : QStringList{input.reply});
    if (chunked.raw != input.reply || whole.raw != input.reply)
        abort();
    if (chunked.tagged.back() != whole.tagged.back())
        abort();
    for (std::size_t index = 1; index < std::variant_size_v<decltype(DiscoveryPartial::value)> - 1; ++index) {
        const std::vector<DiscoveryPartial> a = ofCase(chunked.tagged, index);
        if (a.size() > 1 || a != ofCase(whole.tagged, index))
            abort();
    }
    return 0;
}
