/*
 * Turns the stored state of a discovery interview into one streaming model request and hands the
 * reply to the parser of mentor turns. The request has a fixed order: the system prompt, the prior
 * turns that fit the budget, the calibration text with its acknowledgement, and a closing
 * instruction. The calibration text is gathered as a list of lines, partly by the helpers below,
 * and joined with newlines at the end, so the order of the append calls is the order the model
 * reads. An empty element makes the blank line between two blocks.
 */
#include "discovery/DiscoveryConversationService.h"

#include "discovery/DiscoveryDiagnostics.h"
#include "discovery/DiscoveryMentorPrompt.h"
#include "discovery/DiscoveryRequest_p.h"
#include "llm/LLMClient.h"

#include <algorithm>

namespace scrivet {

namespace {

// Serves twice in buildRequest: as the closing instruction of an interview with no stored turns,
// and as the user's message put before kept turns that start with the mentor.
const QString openingInstruction = QStringLiteral(
    "Begin the interview. Ask the writer one open question that targets Beat 1 (anchor) \u2014 a specific scene "
    "the piece will be built around.");
// The two block names quoted here are the headings that appendBeatMap and appendRouting write, so
// a heading and this text must change together.
const QString continuingInstruction = QStringLiteral(
    "Compose your next mentor turn. Read the BEAT SATISFACTION MAP and the QUALITY LAYER ROUTING block in the "
    "writer-context message before composing. Reference specific content from the writer's most recent turn. "
    "Emit follow_up, sufficiency, and current_beat tags in that order.");

// Marks a block as a prompt cache breakpoint: the API can reuse the request's prefix up to and
// including that block when a later request repeats it exactly.
AnthropicContentBlock::CacheControl ephemeral()
{
    return {QStringLiteral("ephemeral"), std::nullopt};
}

QString conversationBeatLine(const BeatID beat, const BeatSatisfaction &entry)
{
    // One arg call with three texts fills the places in a single pass, so a percent sign inside a
    // value is not taken for a place. A beat that is not satisfied reads "partial" even when it
    // has no named parts; with the parts a=true and b=false the line ends in "(partial:
    // a=true,b=false)".
    QString line = QStringLiteral("- %1: %2 [distinctiveness=%3]")
                       .arg(rawValue(beat), entry.satisfied ? QStringLiteral("satisfied") : QStringLiteral("partial"),
                            detail::decimalText(entry.distinctiveness));
    if (!entry.partial.empty()) {
        QStringList pairs;
        for (const auto &[name, present] : entry.partial) // std::map keeps names in ascending code order
            pairs.append(name + u'=' + (present ? QStringLiteral("true") : QStringLiteral("false")));
        line += QStringLiteral(" (partial: %1)").arg(pairs.join(u','));
    }
    return line;
}

void appendBeatMap(QStringList &lines, const BeatMap &map)
{
    lines.append(QStringLiteral("BEAT SATISFACTION MAP:"));
    if (map.empty()) {
        lines.append(QStringLiteral("(empty \u2014 no beats evaluated yet)"));
        return;
    }
    // By raw value, not by the beats' declared order.
    std::vector<std::pair<QString, BeatID>> beats;
    // The pairs sort by their first element, the raw text; the beat is kept beside it to look its
    // entry up again.
    for (const auto &entry : map)
        beats.emplace_back(rawValue(entry.first), entry.first);
    std::sort(beats.begin(), beats.end());
    for (const auto &[raw, beat] : beats)
        lines.append(conversationBeatLine(beat, map.at(beat)));
}

void appendRouting(QStringList &lines, const QualitySignal &signal)
{
    lines.append(QStringLiteral("QUALITY LAYER ROUTING (for this turn):"));
    // A routing that is neither a probe nor a reclassification falls through to proceed, so a new
    // alternative needs a branch of its own here.
    if (const auto *probe = std::get_if<QualitySignal::Routing::Probe>(&signal.routing.next)) {
        lines.append(QStringLiteral("routing.type = probe"));
        lines.append(QStringLiteral("routing.beatID = ") + rawValue(probe->beat));
    } else if (const auto *reclassify = std::get_if<QualitySignal::Routing::Reclassify>(&signal.routing.next)) {
        const ReclassificationTarget &target = reclassify->target;
        lines.append(QStringLiteral("routing.type = reclassify"));
        // Only the proposals that are set get a line, while the evidence below is written in every
        // case.
        if (target.proposedMode)
            lines.append(QStringLiteral("routing.target.proposedMode = ") + rawValue(*target.proposedMode));
        if (target.proposedType)
            lines.append(QStringLiteral("routing.target.proposedType = ") + rawValue(*target.proposedType));
        if (target.proposedObjective)
            lines.append(QStringLiteral("routing.target.proposedObjective = ") + *target.proposedObjective);
        lines.append(QStringLiteral("routing.target.evidence = ") + target.evidence);
    } else {
        lines.append(QStringLiteral("routing.type = proceed"));
    }
    if (!signal.materialShape.isEmpty())
        lines.append(QStringLiteral("Material shape: ") + signal.materialShape.join(QStringLiteral(", ")));
    if (signal.insufficiencyReason)
        lines.append(QStringLiteral("Insufficiency: ") + *signal.insufficiencyReason);
    // Closes the block here, as calibrationMessage adds no blank line after this call.
    lines.append(QString());
}

void appendUserIntent(QStringList &lines, const DiscoveryStreaming::UserIntent &intent)
{
    // Whatever is not Deepen is written as the take-stock request below. Neither form ends with a
    // blank line, since calibrationMessage puts this block last.
    if (const auto *deepen = std::get_if<DiscoveryStreaming::UserIntent::Deepen>(&intent.value)) {
        lines.append(QStringLiteral("WRITER REQUESTED TO GO DEEPER"));
        lines.append(
            QStringLiteral("The writer accepted a prompt to explore their material more deeply. Make your next "
                           "turn a warm, single deepening probe along these lines, in their register \u2014 do not "
                           "stack questions: ") +
            deepen->prompt);
        return;
    }
    lines.append(QStringLiteral("WRITER REQUESTED TAKE STOCK"));
    lines.append(QStringLiteral(
        "The writer asked you to pause and synthesize what's been said so far. Read the accumulated turns and propose "
        "a "
        "working objective in their register. See the TAKE-STOCK section of your system prompt for the turn shape and "
        "the <proposed_objective> tag you must emit."));
}

} // namespace

// Parses the reply while it arrives. The client is held by reference and must outlive this
// service.
std::unique_ptr<PartialStream<DiscoveryPartial>> DiscoveryConversationService::streamMentorTurn(const Request &request)
{
    return DiscoveryTurn::parseStream(m_llmClient.streamMessage(buildRequest(request)));
}

// With no stored turns there are three messages: calibration, acknowledgement and opening
// instruction. With four turns, all within the budget and the mentor speaking first, there are
// eight: the opening instruction, the four turns, the calibration, the acknowledgement and the
// continuing instruction.
AnthropicRequest DiscoveryConversationService::buildRequest(const Request &request)
{
    const ProjectContext &context = request.context;
    const QString &systemPrompt = discoveryMentorPromptText(discoveryMentorPromptFor(context.mode, context.type));

    qsizetype dropped = 0;
    // The trimmed turns are a separate vector; context.priorTurns stays whole, and the count of
    // dropped turns serves only the log.
    const std::vector<PriorTurn> turns = detail::turnsWithinBudget(context.priorTurns, &dropped);
    if (dropped > 0)
        DiscoveryDiagnostics::logOldestTurnsDropped(QStringLiteral("mentorTurn"), dropped,
                                                    static_cast<qint64>(turns.size()), detail::discoveryMessageBudget);

    std::vector<AnthropicMessage> messages;
    // The Messages API refuses a conversation that opens with the assistant,
    // as one does once the opener is the first stored turn (or the first
    // turn kept): the opening instruction the opener answered stands before
    // it as the user's message.
    if (!turns.empty() && turns.front().speaker == PriorTurn::Speaker::mentor)
        messages.push_back(AnthropicMessage::userText(openingInstruction));
    for (AnthropicMessage &message : priorTurnMessages(turns))
        messages.push_back(std::move(message));
    const QString calibration = calibrationMessage(context, request.qualitySignal, request.userIntent);
    if (!calibration.isEmpty()) {
        messages.push_back(
            {AnthropicMessage::Role::user, {AnthropicContentBlock::textBlock(calibration, ephemeral())}});
        // Keeps the calibration and the closing instruction apart as two user turns; without it
        // two user messages would follow each other.
        messages.push_back(
            {AnthropicMessage::Role::assistant, {AnthropicContentBlock::textBlock(QStringLiteral("Acknowledged."))}});
    }
    // Judged by the stored turns, not the kept ones, so that trimming cannot turn a running
    // interview back into an opening.
    messages.push_back(
        AnthropicMessage::userText(context.priorTurns.empty() ? openingInstruction : continuingInstruction));

    AnthropicRequest built(model, maxTokens, std::vector{AnthropicContentBlock::textBlock(systemPrompt, ephemeral())},
                           std::move(messages));
    // Must be set before the request leaves, because streamMentorTurn reads the reply as a stream.
    built.stream = true;
    return built;
}

// The optional blocks are left out whole, heading included, when they have nothing to say, whereas
// the beat map stays and says that it is empty.
QString DiscoveryConversationService::calibrationMessage(const ProjectContext &context,
                                                         const std::optional<QualitySignal> &qualitySignal,
                                                         const std::optional<UserIntent> &userIntent)
{
    QStringList lines;
    lines.append(QStringLiteral("CALIBRATION \u2014 hidden, do not echo to the writer:"));
    lines.append(QStringLiteral("Form: ") + rawValue(context.type));
    lines.append(QStringLiteral("Writing type: ") + rawValue(context.type));
    lines.append(QStringLiteral("Mode: ") + rawValue(context.mode));
    const QString modifiers = modifierListText(context.modifiers);
    lines.append(QStringLiteral("Modifiers: ") + (modifiers.isEmpty() ? QStringLiteral("(none)") : modifiers));
    lines.append(QStringLiteral("Length class: ") +
                 (context.lengthClass ? rawValue(*context.lengthClass) : QStringLiteral("unknown")));
    QString addressee = QStringLiteral("Addressee shape: ") +
        (context.addresseeShape ? rawValue(*context.addresseeShape) : QStringLiteral("unknown"));
    // An absent descriptor and one of spaces alone both become empty here, so no empty parentheses
    // are written. The objective and the prompt anchor are reduced in the same way.
    const QString descriptor = context.addresseeDescriptor.value_or(QString()).trimmed();
    if (!descriptor.isEmpty())
        addressee += QStringLiteral(" (%1)").arg(descriptor);
    lines.append(addressee);
    const QString objective = context.objective.value_or(QString()).trimmed();
    lines.append(objective.isEmpty()
                     ? QStringLiteral("Objective: (not yet inferred \u2014 refine as the writer's intent crystallizes)")
                     : QStringLiteral("Objective (working draft): ") + objective);
    if (context.doorHypothesisFlag)
        lines.append(QStringLiteral("Door classification: HYPOTHESIS (apply heightened scrutiny on contradictions)"));
    lines.append(QString());

    // appendBeatMap leaves its block open so that the current focus can follow as the last line;
    // the blank line comes after that.
    appendBeatMap(lines, context.beatSatisfactionMap);
    if (context.currentFocus)
        lines.append(QStringLiteral("Current focus: ") + rawValue(*context.currentFocus));
    lines.append(QString());

    if (qualitySignal)
        appendRouting(lines, *qualitySignal);
    if (const std::optional<PendingProposal> &proposal = context.pendingProposal) {
        lines.append(QStringLiteral("PENDING REFLECTIVE OFFER (writer is responding to this):"));
        lines.append(QStringLiteral("proposedAtTurn: ") + QString::number(proposal->proposedAtTurn));
        lines.append(QStringLiteral("question: ") + proposal->composedQuestion);
        lines.append(QString());
    }
    if (!context.ruledOutHypotheses.empty()) {
        lines.append(QStringLiteral("RULED-OUT HYPOTHESES (do not re-propose):"));
        for (const RuledOutHypothesis &hypothesis : context.ruledOutHypotheses)
            lines.append(QStringLiteral("- rejected at turn %1: %2")
                             .arg(QString::number(hypothesis.rejectedAtTurn), hypothesis.proposedSwap.evidence));
        lines.append(QString());
    }
    const QString anchor = context.promptAnchor.value_or(QString()).trimmed();
    if (!anchor.isEmpty()) {
        lines.append(QStringLiteral("PROMPT ANCHOR (binding constraint from the writer's input):"));
        lines.append(anchor);
        lines.append(QString());
    }
    if (userIntent)
        appendUserIntent(lines, *userIntent);
    return lines.join(u'\n');
}

std::vector<AnthropicMessage> DiscoveryConversationService::priorTurnMessages(const std::vector<PriorTurn> &turns)
{
    std::vector<AnthropicMessage> messages;
    messages.reserve(turns.size());
    for (const PriorTurn &turn : turns) {
        const auto role = turn.speaker == PriorTurn::Speaker::mentor ? AnthropicMessage::Role::assistant
                                                                     : AnthropicMessage::Role::user;
        messages.push_back({role, {AnthropicContentBlock::textBlock(turn.text)}});
    }
    return messages;
}

} // namespace scrivet
