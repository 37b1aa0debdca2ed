#pragma once

#include "brief/engine/BriefExtracting.h"
#include "llm/AnthropicRequest.h"

#include <optional>

namespace scrivet {

class LLMClient;

// Asks the model once per document for the structure a grader holds the
// paper to, reads the tagged reply and keeps what the document's role may
// contribute.
class BriefExtractionService final : public BriefExtracting {
public:
    class ExtractionError {
    public:
        enum class Kind { noChecklist, emptyText };
        explicit ExtractionError(Kind kind) : m_kind(kind) { }
        Kind kind() const { return m_kind; }
        QString description() const;
        friend bool operator==(const ExtractionError &, const ExtractionError &) = default;

    private:
        Kind m_kind;
    };

    explicit BriefExtractionService(LLMClient &llmClient) : m_llmClient(&llmClient) { }

    QFuture<BriefChecklist> extractChecklist(BriefRole role, const QString &title, const QString &text) override;

    // What a document of that role contributes: a reference keeps only its
    // word limit, scope and glossary.
    static BriefChecklist filter(const BriefChecklist &checklist, BriefRole role);

    static const QString &systemPrompt();
    static QString userMessage(BriefRole role, const QString &title, const QString &text);
    static AnthropicRequest makeRequest(BriefRole role, const QString &title, const QString &text);

    // The reply's checklist, read leniently; none when nothing usable is in it.
    static std::optional<BriefChecklist> parseChecklist(QStringView reply);
    // The first run of digits after commas are removed ("~1,000" gives 1000);
    // none when there is none or it does not fit 64 bits.
    static std::optional<qint64> parseInteger(const std::optional<QString> &text);
    // "true", "yes" or "1" in any letter case, untrimmed.
    static bool parseFlag(const std::optional<QString> &value);
    // Lowercased, every run of other characters than letters and numbers one
    // "-", none at the ends.
    static QString slug(QStringView text);
    // No word limit, budget, requirement, criterion, chain link, term or reader.
    static bool isEmpty(const BriefChecklist &checklist);

private:
    LLMClient *m_llmClient;
};

} // namespace scrivet
