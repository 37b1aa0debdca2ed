/*
 * Asks the model to judge one writer turn and decodes its reply into a quality signal.
 * evaluateTurn first checks that the piece's mode and type have a discovery layer, then sends what
 * buildRequest makes and decodes the joined text of the response. The layer picks the system
 * prompt, while buildMessage writes the project context, the prior turns and the writer's turn
 * into a single user message. buildRequest and contextMessage both go through buildMessage, so
 * they give the same text for the same arguments.
 */
#include "discovery/PerTurnQualityService.h"

#include "core/JsonRead.h"
#include "discovery/DiscoveryDiagnostics.h"
#include "discovery/DiscoveryLayer.h"
#include "discovery/DiscoveryRequest_p.h"
#include "discovery/PerTurnQualityError.h"
#include "discovery/QualitySignalDecoding.h"
#include "discovery/TagText.h"
#include "llm/LLMClient.h"
#include "llm/MappedFuture.h"

namespace scrivet {

namespace {

QString element(const QString &name, const QString &value)
{
    // The two-argument arg fills both places in one pass, so a "%1" inside the value stays as
    // written. Chained single calls would replace it.
    return QStringLiteral("<%1>%2</%1>").arg(name, value);
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// One beat as a single element, its partial flags folded into one attribute: {a: true, b: false}
// becomes partial="a=true,b=false", and no flags give partial="". The joined list is escaped as a
// whole, since the flag names are placed between double quotes.
QString beatLine(BeatID beat, const BeatSatisfaction &entry)
{
    QStringList pairs;
    for (const auto &[name, present] : entry.partial) // a std::map keeps names in code-unit order
        pairs.append(name + u'=' + flag(present));
    return QStringLiteral("  <beat name=\"%1\" satisfied=\"%2\" distinctiveness=\"%3\" partial=\"%4\"/>")
        .arg(rawValue(beat), flag(entry.satisfied), detail::decimalText(entry.distinctiveness),
             escapedAttributeValue(pairs.join(u',')));
}

QStringList beatLines(const BeatMap &map)
{
    std::vector<std::pair<QString, BeatID>> beats;
    for (const auto &entry : map)
        beats.emplace_back(rawValue(entry.first), entry.first);
    // Sorts by the beat's raw name, the first of each pair, so the lines come in name order
    // whatever order the map itself uses.
    std::sort(beats.begin(), beats.end());
    QStringList lines;
    for (const auto &[raw, beat] : beats)
        lines.append(beatLine(beat, map.at(beat)));
    return lines;
}

// Builds the message as a head and a tail with the prior turns to go between them. The head ends
// with the opening <priorTurns> tag and the tail starts with the closing one, so the two must be
// changed together. The result also carries the number of turns left out, which buildRequest logs.
detail::BudgetedMessage buildMessage(const ProjectContext &context, const QString &writerTurn, qint64 turnIndex)
{
    QStringList head{QStringLiteral("<context>"),
                     element(QStringLiteral("turnIndex"), QString::number(turnIndex)),
                     element(QStringLiteral("type"), rawValue(context.type)),
                     element(QStringLiteral("mode"), rawValue(context.mode)),
                     element(QStringLiteral("modifiers"), json::joinedRawSet(context.modifiers)),
                     element(QStringLiteral("doorHypothesisFlag"), flag(context.doorHypothesisFlag))};
    // From here on, an optional value that is not set leaves out its whole element instead of
    // sending an empty one.
    if (context.lengthClass)
        head.append(element(QStringLiteral("lengthClass"), rawValue(*context.lengthClass)));
    if (context.addresseeShape)
        head.append(element(QStringLiteral("addresseeShape"), rawValue(*context.addresseeShape)));
    if (context.addresseeDescriptor)
        head.append(element(QStringLiteral("addresseeDescriptor"), *context.addresseeDescriptor));
    if (context.objective)
        head.append(element(QStringLiteral("objective"), *context.objective));
    if (context.promptAnchor)
        head.append(element(QStringLiteral("promptAnchor"), *context.promptAnchor));
    if (context.stakes)
        head.append(element(QStringLiteral("stakes"), rawValue(*context.stakes)));
    head.append(element(QStringLiteral("timePressure"), rawValue(context.timePressure)));
    if (context.currentFocus)
        head.append(element(QStringLiteral("currentFocus"), rawValue(*context.currentFocus)));
    // Written even when the map has no beats, unlike the proposal and ruled-out blocks below,
    // which appear only when there is something to put in them.
    head.append(QStringLiteral("<beatSatisfactionMap>"));
    head += beatLines(context.beatSatisfactionMap);
    head.append(QStringLiteral("</beatSatisfactionMap>"));
    if (const std::optional<PendingProposal> &proposal = context.pendingProposal) {
        head.append(
            QStringLiteral("<pendingProposal proposedAtTurn=\"%1\">").arg(QString::number(proposal->proposedAtTurn)));
        head.append(QStringLiteral("  ") + element(QStringLiteral("composedQuestion"), proposal->composedQuestion));
        head.append(QStringLiteral("</pendingProposal>"));
    }
    if (!context.ruledOutHypotheses.empty()) {
        head.append(QStringLiteral("<ruledOutHypotheses>"));
        // Evidence stands inside an attribute and so has its quotes escaped; text placed between
        // tags, such as the composed question above, goes in as it is.
        for (const RuledOutHypothesis &hypothesis : context.ruledOutHypotheses)
            head.append(QStringLiteral("  <hypothesis rejectedAtTurn=\"%1\" evidence=\"%2\"/>")
                            .arg(QString::number(hypothesis.rejectedAtTurn),
                                 escapedAttributeValue(hypothesis.proposedSwap.evidence)));
        head.append(QStringLiteral("</ruledOutHypotheses>"));
    }
    head.append(QStringLiteral("<priorTurns>"));
    const QStringList tail{QStringLiteral("</priorTurns>"),
                           QStringLiteral("</context>"),
                           QString(),
                           QStringLiteral("<writerTurn>"),
                           detail::turnTextWithinBudget(writerTurn),
                           QStringLiteral("</writerTurn>")};

    // Only the prior turns can give way to the budget here: the context fields and the writer's
    // turn are in the head and tail.
    return detail::messageWithTurns(head, context.priorTurns, tail);
}

} // namespace

QFuture<QualitySignal> PerTurnQualityService::evaluateTurn(const ProjectContext &context, const QString &writerTurn,
                                                           qint64 turnIndex)
{
    // buildRequest throws for the same condition. Checking first turns it into a failed future, so
    // a caller meets an unsupported mode the same way as other failures of the signal.
    if (!discoveryLayerFor(context.mode, context.type))
        return detail::failedFuture<QualitySignal>(PerTurnQualityError::unsupportedMode(context.mode));
    // The request is complete before the call is sent and the decoder captures nothing, so neither
    // the context nor the writer's turn is needed once this returns.
    return mappedFuture(
        m_llmClient.sendMessage(buildRequest(context, writerTurn, turnIndex)), &m_llmClient,
        [](const AnthropicResponse &response) { return decodeQualitySignal(detail::joinedBlockText(response)); });
}

AnthropicRequest PerTurnQualityService::buildRequest(const ProjectContext &context, const QString &writerTurn,
                                                     qint64 turnIndex)
{
    const std::optional<DiscoveryLayer> layer = discoveryLayerFor(context.mode, context.type);
    // Needed although evaluateTurn has checked already, because this method is public and static
    // and the layer is dereferenced below.
    if (!layer)
        throw PerTurnQualityError::unsupportedMode(context.mode);
    const detail::BudgetedMessage message = buildMessage(context, writerTurn, turnIndex);
    // Logs the turns dropped and the turns kept: with 12 prior turns and 3 dropped, it passes 3
    // and 9. contextMessage builds the same text without logging.
    if (message.droppedTurns > 0)
        DiscoveryDiagnostics::logOldestTurnsDropped(
            QStringLiteral("perTurnQuality"), message.droppedTurns,
            static_cast<qint64>(context.priorTurns.size()) - message.droppedTurns, detail::discoveryMessageBudget);
    // The system block depends on the layer alone, so it stays the same from turn to turn while
    // the mode and type do; all that changes with the interview is in the user message.
    return AnthropicRequest(
        model, maxTokens,
        std::vector{AnthropicContentBlock::textBlock(perTurnQualityPromptText(*layer), detail::ephemeral())},
        {AnthropicMessage::userText(message.text)});
}

QString PerTurnQualityService::contextMessage(const ProjectContext &context, const QString &writerTurn,
                                              qint64 turnIndex)
{
    return buildMessage(context, writerTurn, turnIndex).text;
}

} // namespace scrivet
