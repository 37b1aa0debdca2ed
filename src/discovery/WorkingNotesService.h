#pragma once

#include "discovery/WorkingNotesExtracting.h"
#include "llm/AnthropicRequest.h"

#include <QStringView>

namespace scrivet {

class LLMClient;

// Asks the model, in one whole call, for working notes drawn from the whole
// conversation so far. Keeps no state.
class WorkingNotesService final : public WorkingNotesExtracting {
public:
    using Request = WorkingNotesExtracting::Request;
    using Extracted = WorkingNotesExtracting::Extracted;

    explicit WorkingNotesService(LLMClient &llmClient) : m_llmClient(llmClient) { }

    QFuture<std::vector<Extracted>> extractNotes(const Request &request) override;

    // Writes a line to the discovery log when the oldest turns were left out.
    static AnthropicRequest buildRequest(const Request &request);
    // The open dimensions, the elevated fragments and the conversation, each
    // turn headed by its speaker and id. When the message would pass the
    // request budget the oldest turns are left out.
    static QString userMessage(const Request &request);
    // The <fragment> elements of the reply, in order. Lenient: text outside
    // the elements is ignored, blank elements are dropped, a malformed
    // attribute gives an absent value, and an element left open ends the
    // reading.
    static std::vector<Extracted> parseFragments(QStringView reply, const std::vector<Request::Turn> &turns);

    static const QString &extractorPrompt();

    static inline const QString model = QStringLiteral("claude-opus-4-7");
    static constexpr qint64 maxTokens = 1200;

private:
    LLMClient &m_llmClient;
};

} // namespace scrivet
