#pragma once

#include "llm/AnthropicRequest.h"
#include "llm/JSONValue.h"
#include "voice/engine/VoiceImitating.h"

namespace scrivet {

class LLMClient;

// Asks the model to rewrite a plain paragraph from the rendered voice brief,
// at about the writer's length.
class VoiceImitationService final : public VoiceImitating {
public:
    explicit VoiceImitationService(LLMClient &llmClient) : m_llmClient(&llmClient) {}

    QFuture<QString> imitateParagraph(const VoiceSittingContent::ParagraphSource &source, const QString &brief,
                                      qint64 length) override;

    static const JSONValue &imitationSchema();
    static const QString &imitationPrompt();
    static QString userMessage(const VoiceSittingContent::ParagraphSource &source, const QString &brief, qint64 length);
    static AnthropicRequest request(const VoiceSittingContent::ParagraphSource &source, const QString &brief,
                                    qint64 length);
    // The paragraph without surrounding space and quotation marks; fails with
    // `decodingFailed` when the answer is not the JSON or the paragraph is
    // empty.
    static QString parseImitation(const QString &text);

private:
    LLMClient *m_llmClient;
};

} // namespace scrivet
