/*
 * Makes one model call out of a finished interview and decodes the reply into a harvest. The mode
 * and type of the piece select a layer, and the layer selects the prompt; without a layer no call
 * is made. The context and the turns become a single user message, cut to the budget from the
 * oldest turn on.
 */
#include "discovery/BeatSummaryExtractor.h"

#include "discovery/BeatSummaryError.h"
#include "discovery/DiscoveryDiagnostics.h"
#include "discovery/DiscoveryLayer.h"
#include "discovery/DiscoveryRequest_p.h"
#include "discovery/HarvestDecoding.h"
#include "discovery/TagText.h"
#include "llm/LLMClient.h"
#include "llm/MappedFuture.h"

namespace scrivet {

namespace {

QString contextElement(const QString &name, const QString &value)
{
    // Both values go in with one arg() call, so a "%1" typed by the writer is left alone; chained
    // calls would replace it.
    return QStringLiteral("<%1>%2</%1>").arg(name, value);
}

detail::BudgetedMessage buildMessage(const ProjectContext &context)
{
    QStringList head{QStringLiteral("<context>"), contextElement(QStringLiteral("type"), rawValue(context.type)),
                     contextElement(QStringLiteral("mode"), rawValue(context.mode))};
    // An absent optional value leaves out its element altogether, not an empty one.
    if (context.objective)
        head.append(contextElement(QStringLiteral("objective"), *context.objective));
    if (context.lengthClass)
        head.append(contextElement(QStringLiteral("lengthClass"), rawValue(*context.lengthClass)));
    if (context.addresseeDescriptor)
        head.append(contextElement(QStringLiteral("addresseeDescriptor"), *context.addresseeDescriptor));
    if (!context.ruledOutHypotheses.empty()) {
        head.append(QStringLiteral("<ruledOutHypotheses>"));
        for (const RuledOutHypothesis &hypothesis : context.ruledOutHypotheses)
            head.append(QStringLiteral("  <hypothesis evidence=\"%1\"/>")
                            .arg(escapedAttributeValue(hypothesis.proposedSwap.evidence)));
        head.append(QStringLiteral("</ruledOutHypotheses>"));
    }
    head.append(QStringLiteral("</context>"));
    head.append(QString());
    head.append(QStringLiteral("<conversation>"));
    // The message ends with the closing tag's newline.
    const QStringList tail{QStringLiteral("</conversation>"), QString()};

    return detail::messageWithTurns(head, context.priorTurns, tail);
}

} // namespace

QFuture<DiscoveryHarvest> BeatSummaryExtractor::extractHarvest(const ProjectContext &context)
{
    // Tested here as well because buildRequest() throws; a caller of this method gets the same
    // error through the future.
    if (!discoveryLayerFor(context.mode, context.type))
        return detail::failedFuture<DiscoveryHarvest>(BeatSummaryError::unsupportedMode(context.mode));
    // Copied for the lambda, which runs when the reply arrives and must not rely on the caller's
    // context still existing.
    const Mode mode = context.mode;
    return mappedFuture(
        m_llmClient.sendMessage(buildRequest(context)), &m_llmClient,
        [mode](const AnthropicResponse &response) { return decodeHarvest(detail::joinedBlockText(response), mode); });
}

AnthropicRequest BeatSummaryExtractor::buildRequest(const ProjectContext &context)
{
    const std::optional<DiscoveryLayer> layer = discoveryLayerFor(context.mode, context.type);
    if (!layer)
        throw BeatSummaryError::unsupportedMode(context.mode);
    const detail::BudgetedMessage message = buildMessage(context);
    // With 40 turns and 6 dropped, the log gets 6 and 34.
    if (message.droppedTurns > 0)
        DiscoveryDiagnostics::logOldestTurnsDropped(
            QStringLiteral("harvest"), message.droppedTurns,
            static_cast<qint64>(context.priorTurns.size()) - message.droppedTurns, detail::discoveryMessageBudget);
    // The prompt depends on the layer alone and is marked for caching; what differs between pieces
    // stays in the user message.
    return AnthropicRequest(
        model, maxTokens, std::vector{AnthropicContentBlock::textBlock(harvestPromptText(*layer), detail::ephemeral())},
        {AnthropicMessage::userText(message.text)});
}

QString BeatSummaryExtractor::userMessage(const ProjectContext &context)
{
    return buildMessage(context).text;
}

} // namespace scrivet
