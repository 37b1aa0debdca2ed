#pragma once

#include "llm/AnthropicRequest.h"
#include "material/core/MaterialFitServicing.h"

namespace scrivet {

class LLMClient;

// Asks the model, in one whole call, how well every working note of a project
// would serve every prompt of it. Prompts and notes go out as "P1"…, "N1"…,
// never as their ids. Keeps no state.
class MaterialFitService final : public MaterialFitServicing {
public:
    explicit MaterialFitService(LLMClient &llmClient) : m_llmClient(llmClient) { }

    QFuture<std::vector<NoteFitResult>> scoreFits(const std::optional<QString> &objective,
                                                  const std::vector<PromptInput> &prompts,
                                                  const std::vector<NoteInput> &notes) override;

    // At most 200 note × prompt pairs: none with no prompt or more than 200;
    // otherwise all notes when they fit, else the most surprising ones (an
    // absent score counts as -1; equal scores keep their order).
    static std::vector<NoteInput> limitNotes(const std::vector<NoteInput> &notes, qsizetype promptCount);
    static AnthropicRequest buildRequest(const QString &userMessage);
    // The project as tags. Texts are escaped ("&", "<", ">") so a writer's
    // angle bracket cannot open or close an element.
    static QString userMessage(const std::optional<QString> &objective, const std::vector<PromptInput> &prompts,
                               const std::vector<NoteInput> &notes);
    static const QString &systemPrompt();

    static inline const QString model = QStringLiteral("claude-opus-4-7");
    static constexpr qint64 maxTokens = 4000;
    static constexpr qsizetype pairBudget = 200;

private:
    LLMClient &m_llmClient;
};

} // namespace scrivet
