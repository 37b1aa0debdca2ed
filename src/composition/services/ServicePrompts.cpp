/*
 * Loads compiled-in prompt texts by name and builds the cache marker for content blocks.
 */
#include "composition/services/ServicePrompts_p.h"

#include "discovery/ResourceText_p.h"

namespace scrivet::detail {

QString servicePrompt(QStringView name)
{
    return resourceText(QStringLiteral(":/prompts/%1.txt").arg(name));
}

AnthropicContentBlock::CacheControl ephemeral()
{
    return {QStringLiteral("ephemeral"), std::nullopt};
}

} // namespace scrivet::detail
