#pragma once

#include "brief/engine/RequirementsAudit.h"
#include "llm/AnthropicRequest.h"
#include "model/brief/BriefChecklist.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

namespace scrivet {

class LLMClient;
struct RequirementsAuditPartial;
template <typename Partial>
class PartialStream;

// Asks the model, in one streamed call, which of the brief's requirements a
// draft meets and which links of its traceability chain the draft makes.
class RequirementsAuditService {
public:
    struct Request {
        // The draft body exactly as the reading reads it.
        QString body;
        BriefChecklist checklist;
        // The brief's documents rendered as one text, for the cached block.
        std::optional<QString> briefText;
        friend bool operator==(const Request &, const Request &) = default;
    };

    explicit RequirementsAuditService(LLMClient &llmClient) : llmClient(&llmClient) { }

    // Starts the call at once. The stream gives a partial per verdict and
    // then the whole audit; a failed call ends it with the client's LLMError
    // and no completion. Dropping the stream stops the call.
    std::unique_ptr<PartialStream<RequirementsAuditPartial>> stream(const Request &request,
                                                                    const QDateTime &createdAt) const;

    // The audit before any verdict: the selection, the chain, the body hash.
    static RequirementsAudit preparedAudit(const Request &request, const QDateTime &createdAt);
    static AnthropicRequest makeRequest(const Request &request);
    // 800 tokens, 60 per requirement sent and 40 per chain link, at most 12000.
    static qint64 maxTokens(qsizetype requirementCount, qsizetype chainSteps);
    static const QString &auditPrompt();
    // None for an absent or blank brief text.
    static std::optional<QString> briefBlock(const std::optional<QString> &briefText);
    static QString userMessage(const Request &request);
    // The body's paragraphs, each after its "[¶N] " marker counted from 0.
    static QString numberedPaper(const QString &body);
    // Whether a requirement or a chain link is there to audit.
    static bool canAudit(const BriefChecklist &checklist);

    LLMClient *llmClient;
};

} // namespace scrivet
