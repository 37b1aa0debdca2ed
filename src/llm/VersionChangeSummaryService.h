#pragma once

#include "llm/AnthropicRequest.h"
#include "llm/AnthropicResponse.h"
#include "llm/DiffSummarizing.h"

namespace scrivet {

class LLMClient;

// Asks the model for a version's change summary through the shared client.
class VersionChangeSummaryService final : public DiffSummarizing {
public:
    explicit VersionChangeSummaryService(LLMClient &llmClient) : m_llmClient(llmClient) { }

    QFuture<std::optional<QString>> summarizeVersionChange(const std::optional<QString> &mintTrigger,
                                                           const std::optional<QString> &parentText,
                                                           const QString &childText) override;

    static const QString systemPrompt;

private:
    LLMClient &m_llmClient;
};

// The user message: the trigger line, the parent version (when there is
// one), the child version and the instruction. Texts go in unescaped.
QString versionChangeSummaryUserMessage(const std::optional<QString> &mintTrigger,
                                        const std::optional<QString> &parentText, const QString &childText);
AnthropicRequest makeVersionChangeSummaryRequest(const std::optional<QString> &mintTrigger,
                                                 const std::optional<QString> &parentText, const QString &childText);
// The trimmed inside of the first complete <summary> element, else the whole
// trimmed reply; nothing when that is empty.
std::optional<QString> extractSummaryTag(const QString &reply);

} // namespace scrivet
