// Parses a door reply cut into deltas of fuzzer-chosen sizes and checks it
// against the parse of the same reply in one delta: the same classification
// and completed reply, opener tokens that add up to the opener's text, and
// the first sentence's end reported once exactly when there is an opener.
#include "FuzzedChunks.h"
#include "discovery/OpenerStreamParser.h"

#include <cstdlib>

using namespace scrivet;

namespace {

struct Parse {
    std::vector<OpenerPartial::ClassificationLanded> classifications;
    QString tokens;
    int sentenceEnds = 0;
    std::vector<OpenerResponse> completed;
};

Parse parse(const QStringList &deltas)
{
    OpenerStreamParser parser;
    Parse result;
    auto keep = [&result](const std::vector<OpenerPartial> &partials) {
        for (const OpenerPartial &partial : partials) {
            if (const auto *c = std::get_if<OpenerPartial::ClassificationLanded>(&partial.value))
                result.classifications.push_back(*c);
            else if (const auto *token = std::get_if<OpenerPartial::OpenerToken>(&partial.value))
                result.tokens += token->text;
            else if (std::holds_alternative<OpenerPartial::FirstSentenceComplete>(partial.value))
                ++result.sentenceEnds;
            else
                result.completed.push_back(std::get<OpenerPartial::Completed>(partial.value).response);
        }
    };
    for (const QString &delta : deltas)
        keep(parser.take(AnthropicStreamEvent::textDelta(delta)));
    keep(parser.take(AnthropicStreamEvent::messageStop()));
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const fuzz::ChunkedReply input = fuzz::chunkedReply(data, size);
    const Parse chunked = parse(input.deltas);
    const Parse whole = parse(input.reply.isEmpty() ? QStringList() : QStringList{input.reply});
    if (chunked.classifications.size() > 1 || chunked.classifications != whole.classifications)
        abort();
    if (chunked.completed.size() != 1 || chunked.completed != whole.completed)
        abort();
    const QString &opener = chunked.completed.front().openerText;
    if (chunked.tokens != opener || whole.tokens != opener)
        abort();
    const int expectedEnds = opener.isEmpty() ? 0 : 1;
    if (chunked.sentenceEnds != expectedEnds || whole.sentenceEnds != expectedEnds)
        abort();
    if (opener.contains(QStringLiteral("</opener>")) || opener != opener.trimmed())
        abort();
    return 0;
}
