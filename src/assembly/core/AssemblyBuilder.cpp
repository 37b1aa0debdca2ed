/*
 * Turns a scaffold request into one whole model call and the answer back into typed blocks.
 * `buildScaffold` sends what `makeRequest` puts together, the fixed `systemPrompt` with the text
 * of `userMessage`, and maps the response through `parseBlocks`. The tag, attribute and kind names
 * asked for in the prompt are the ones `parseBlocks` and `blockKind` look up, so they have to
 * change together. The turn ids written out by `userMessage` are the ones `sentTurn` later
 * accepts, which is why the request's turns travel with the pending call.
 */
#include "assembly/core/AssemblyBuilder.h"

#include "composition/services/DraftGenerator.h"
#include "core/Text.h"
#include "core/Uuid.h"
#include "discovery/TagText.h"
#include "llm/LLMClient.h"
#include "llm/MappedFuture.h"

#include <QStringList>
#include <algorithm>

namespace scrivet {

namespace {

// Gives the id only when the attribute is there, parses as a UUID and belongs to a turn that was
// sent. A missing, malformed or invented id all give nullopt, and `parseBlocks` then drops a
// fragment that carries it.
std::optional<QUuid> sentTurn(const std::optional<QString> &attribute,
                              const std::vector<AssemblyBuilding::Request::Turn> &turns)
{
    if (!attribute)
        return std::nullopt;
    const std::optional<QUuid> id = uuidFromText(text::trimmedOfSpacesAndTabs(*attribute));
    if (!id)
        return std::nullopt;
    const bool sent = std::any_of(turns.begin(), turns.end(), [&](const auto &turn) { return turn.id == *id; });
    return sent ? id : std::nullopt;
}

// The match is exact, so a kind in other letter case, such as `writehere`, gives nullopt like an
// unknown one; `parseBlocks` then skips that block and reads on.
std::optional<AssemblyBlockKind> blockKind(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    if (*value == u"prompt")
        return AssemblyBlockKind::prompt;
    if (*value == u"fragment")
        return AssemblyBlockKind::fragment;
    if (*value == u"writeHere")
        return AssemblyBlockKind::writeHere;
    return std::nullopt;
}

// Keeps an absent attribute (nullopt) apart from an empty one, and puts the same limit on
// attributes as on bodies.
std::optional<QString> bounded(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return text::truncated(*text, AssemblyBuilder::longestBlockText);
}

} // namespace

QFuture<std::vector<AssemblyBuilding::GeneratedBlock>> AssemblyBuilder::buildScaffold(const Request &request)
{
    // The turns are copied into the continuation because the answer comes after this method has
    // returned, when the caller's `request` may no longer exist.
    return mappedFuture(m_llmClient.sendMessage(makeRequest(request)), &m_llmClient,
                        [turns = request.priorTurns](const AnthropicResponse &response) {
                            return parseBlocks(response.text(), turns);
                        });
}

AnthropicRequest AssemblyBuilder::makeRequest(const Request &request)
{
    // Marks the system prompt as cacheable for the API. It is the same in each call, while
    // everything that varies goes into the user message after it and so leaves the cached prefix
    // intact.
    const AnthropicContentBlock::CacheControl ephemeral{QStringLiteral("ephemeral"), std::nullopt};
    return AnthropicRequest(model, maxTokens, std::vector{AnthropicContentBlock::textBlock(systemPrompt(), ephemeral)},
                            {AnthropicMessage::userText(userMessage(request))});
}

QString AssemblyBuilder::userMessage(const Request &request)
{
    // Each section ends with an empty string, which the final join turns into a blank line: "a",
    // "", "b" becomes a, a blank line, b. An empty profile is spelled out so that its heading
    // never stands over nothing.
    QStringList lines{
        QStringLiteral("Writing type: ") + displayName(request.writingType), QStringLiteral("Writer profile / seed:"),
        request.writerProfile.isEmpty() ? QStringLiteral("(none provided)") : request.writerProfile, QString()};
    if (request.harvest) {
        lines += {QStringLiteral("DISCOVERY HARVEST (structured material \u2014 use this to ground each section's "
                                 "prompt and fragments):"),
                  DraftGenerator::renderHarvest(*request.harvest), QString()};
        // Needs both a harvest and a top thread in it. The words OPENING ANCHOR are what the
        // system prompt's rule refers to, so the label must stay the same in both.
        if (const std::optional<SurpriseThread> anchor = request.harvest->topSurpriseThread())
            lines += {QStringLiteral("OPENING ANCHOR \u2014 the most surprising thing the writer surfaced; the "
                                     "Opening section's prompt MUST direct the writer to lead with this:"),
                      anchor->element + QStringLiteral(" \u2014 ") + anchor->rationale, QString()};
    }
    if (!request.pinnedNotes.empty()) {
        lines.append(QStringLiteral("Pinned working notes (writer emphasized these):"));
        for (const auto &note : request.pinnedNotes)
            lines.append(note.promptLine());
        lines.append(QString());
    }
    // Unlike the notes, this heading is written even when there are no turns.
    lines.append(QStringLiteral("Discovery turns (the writer's own words live here):"));
    for (const auto &turn : request.priorTurns) {
        const QString speaker =
            turn.speaker == InterviewSpeaker::mentor ? QStringLiteral("MENTOR") : QStringLiteral("WRITER");
        // The id stands in the turn's heading so that the model can copy it into a fragment's
        // turn-id attribute; without it no fragment could pass `sentTurn`.
        lines += {u'[' + speaker + QStringLiteral(" \u00B7 turn-id=") + uuidText(turn.id) + u']', turn.text, QString()};
    }
    // No blank line is added first, since the section before has already ended with one or with
    // this heading.
    if (const std::optional<QString> siblings = SiblingPromptMaterial::promptBlock(request.siblingMaterial))
        lines.append(*siblings);
    return lines.join(u'\n');
}

// A forward scan rather than an XML parse: it looks for the opening text, the next closing bracket
// and the next end tag, and ignores whatever stands between blocks. Blocks already read are kept
// when a later one turns out to be cut off, as happens when the answer hits the token limit.
std::vector<AssemblyBuilding::GeneratedBlock> AssemblyBuilder::parseBlocks(const QString &text,
                                                                           const std::vector<Request::Turn> &turns)
{
    std::vector<GeneratedBlock> blocks;
    static const QString open = QStringLiteral("<block");
    static const QString close = QStringLiteral("</block>");
    qsizetype cursor = 0;
    while (true) {
        const qsizetype start = text.indexOf(open, cursor);
        if (start < 0)
            break;
        const qsizetype tagEnd = text.indexOf(u'>', start + open.size());
        if (tagEnd < 0)
            break;
        const qsizetype end = text.indexOf(close, tagEnd + 1);
        if (end < 0)
            break;
        // Moved on before any check, so that skipping a block below cannot make the loop find the
        // same one again.
        cursor = end + close.size();
        // The tag keeps its closing bracket. With start 0, tagEnd 20 and end 23, the tag is 21
        // characters long, the body 23 - 20 - 1 = 2, and the cursor goes to 31, past the 8
        // characters of the end tag.
        const QStringView tag = QStringView(text).sliced(start, tagEnd + 1 - start);
        // Trimmed before it is cut, so outer white space does not use up the limit and a body of
        // white space alone counts as empty below.
        const QString body =
            text::truncated(QStringView(text).sliced(tagEnd + 1, end - tagEnd - 1).trimmed(), longestBlockText);
        const std::optional<AssemblyBlockKind> kind = blockKind(tagAttributeValue(tag, u"kind"));
        if (!kind)
            continue;
        GeneratedBlock block{*kind,
                             body,
                             bounded(tagAttributeValue(tag, u"header")),
                             bounded(tagAttributeValue(tag, u"hint")),
                             bounded(tagAttributeValue(tag, u"source")),
                             sentTurn(tagAttributeValue(tag, u"turn-id"), turns)};
        // What a block needs depends on its kind. A fragment without a known turn is dropped
        // rather than shown as a quotation with no source.
        bool kept = false;
        switch (*kind) {
        case AssemblyBlockKind::prompt: kept = !body.isEmpty(); break;
        case AssemblyBlockKind::fragment: kept = !body.isEmpty() && block.sourceTurnID.has_value(); break;
        // The body plays no part here, but it is still stored in the block, and `landBuild` uses
        // it as the place's text when no kept text takes its spot.
        case AssemblyBlockKind::writeHere: kept = block.placeholderHint && !block.placeholderHint->isEmpty(); break;
        }
        if (kept)
            blocks.push_back(std::move(block));
    }
    return blocks;
}

const QString &AssemblyBuilder::systemPrompt()
{
    // Built once and shared by later calls. The number of blocks, the order of the sections and
    // the header values are only asked for here; `parseBlocks` accepts an answer that departs from
    // them.
    static const QString prompt = QStringLiteral(
        "You are the mentor's scaffolding architect. Your job is to turn a student writer's discovery material "
        "into a scaffolded composition: a structured skeleton of mentor prompts, the writer's own quoted "
        "fragments, and write-here placeholders that the writer will fill in.\n"
        "\n"
        "Hard rules \u2014 non-negotiable:\n"
        "- Output only <block> tags. No prose, no commentary outside them.\n"
        "- The skeleton has four structural sections, in this order: Opening, Bridge, Expand, Close.\n"
        "- If an OPENING ANCHOR is given in the user message, the Opening section's prompt must direct the writer "
        "to lead with that material \u2014 the scaffold should not bury it.\n"
        "- Each section follows this pattern: a <block kind=\"prompt\"> directive, then a <block "
        "kind=\"writeHere\"> placeholder, then optionally a <block kind=\"fragment\"> with the writer's own "
        "words.\n"
        "- Fragments use the writer's own phrasing, verbatim or near-verbatim, from a pinned note or a Discovery "
        "turn. Never elevate or paraphrase. If a fragment is too long, cut it cleanly at a sentence boundary.\n"
        "- A fragment's turn-id must reference an actual turn given in the user message. Skip the fragment rather "
        "than invent one.\n"
        "- Prompts must reference the writer's specific material: a moment, a phrase, a tension, a person they "
        "mentioned. Generic prompts such as \"Write your introduction\" are forbidden \u2014 this writer's "
        "scaffold must be theirs.\n"
        "- Bridge and Expand prompts must include transition guidance, not only direction (\"Pivot to X\" alone "
        "is not enough). Give at least one of: a framing question for the transition, a contrast to draw between "
        "the sections, a phrase or image from earlier to call back to, or a sensory anchor that ties the two "
        "stories together. The writer should know how to make the move.\n"
        "- WriteHere hints are concrete and cue-style: say what this specific paragraph should hold, and differ "
        "from the prompt before them.\n"
        "- If SIBLING DRAFTS are listed in the user message, this scaffold must stand on its own material: no "
        "section, the Opening above all, is built around a story, anecdote or central example a sibling draft "
        "already used. Where the most natural material overlaps a sibling's, point the writer at a different "
        "moment or angle. A reader who sees every draft in the project should not meet the same story twice.\n"
        "- Total blocks: between 8 and 12. Quality over quantity.\n"
        "\n"
        "Output format \u2014 one <block> tag per scaffold step, in order, for example:\n"
        "<block kind=\"prompt\" header=\"Opening\">Lead with the moment you ...</block>\n"
        "<block kind=\"writeHere\" hint=\"Write here \u2014 the first thing you saw when ...\"></block>\n"
        "<block kind=\"fragment\" turn-id=\"UUID-FROM-USER-MESSAGE\" source=\"Discovery \u00B7 Session 1\">the "
        "writer's quoted words</block>\n"
        "\n"
        "Header values are exactly \"Opening\", \"Bridge\", \"Expand\", \"Close\". Source values look like "
        "\"Discovery \u00B7 Session 1\" or \"From a working note\".");
    return prompt;
}

} // namespace scrivet
