#pragma once

#include "llm/AnthropicContentBlock.h"

#include <QString>
#include <QStringView>

namespace scrivet::detail {

// The prompt compiled in as prompts/<name>.txt, without its final line break.
QString servicePrompt(QStringView name);
// Cache control "ephemeral" without a time to live.
AnthropicContentBlock::CacheControl ephemeral();

} // namespace scrivet::detail
