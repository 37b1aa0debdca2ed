#pragma once

#include "composition/services/DraftGenerating.h"
#include "llm/AnthropicRequest.h"

#include <QStringView>
#include <functional>

namespace scrivet {

class LLMClient;

// Writes a first draft from the discovery material in one model call, then
// checks its vocabulary against the writer's register baseline and asks
// again with a correction while it reaches too high, three attempts in all.
// Keeps no state between calls.
class DraftGenerator final : public DraftGenerating {
public:
    // A text's mean word rarity (0 common … 1 rare); none when the word list
    // could not be loaded, which turns the register check off.
    using RarityMeasure = std::function<std::optional<double>(QStringView)>;

    // The rarity of the program's shared register scorer. Measured on the
    // main thread, it is none while the word list is still being read (it is
    // read as the workspace opens, long before a draft comes back), so a
    // reply never waits for the list.
    static RarityMeasure sharedRarity();

    explicit DraftGenerator(LLMClient &llmClient, RarityMeasure rarity = sharedRarity())
        : m_llmClient(llmClient)
        , m_rarity(std::move(rarity))
    {
    }

    // Fails with the first LLMError of any attempt, or with
    // DraftGenerationError when no attempt gave a paragraph. An empty attempt
    // never wins over one with paragraphs.
    QFuture<std::vector<GeneratedParagraph>> generateDraft(const Request &request) override;

    static AnthropicRequest makeRequest(const Request &request, const std::optional<QString> &correction = {});
    static QString userMessage(const Request &request, const std::optional<QString> &correction = {});
    // The text form of a harvest; the assembly room's scaffold and the
    // hand-off note use it too.
    static QString renderHarvest(const DiscoveryHarvest &harvest);
    // The non-empty trimmed contents of the complete <paragraph> elements.
    static std::vector<GeneratedParagraph> parseParagraphs(const QString &reply);
    static const QString &systemPrompt();
    static const QString &correctionText();

    static inline const QString model = QStringLiteral("claude-opus-4-7");
    static constexpr qint64 maxTokens = 2000;

private:
    LLMClient &m_llmClient;
    RarityMeasure m_rarity;
};

} // namespace scrivet
