#pragma once

#include "critique/engine/CritiqueAnchor.h"
#include "critique/engine/CritiquePartial.h"
#include "llm/AnthropicRequest.h"
#include "model/brief/BriefChecklist.h"
#include "model/critique/CritiqueSectionScope.h"
#include "model/project/WritingType.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

namespace scrivet {

class LLMClient;
template <typename Partial>
class PartialStream;

// Asks the model to read a whole draft, or one section of a paper, as the
// reader it is for, and streams the reading back. The model request is a
// pure function of the request value.
class CritiqueService {
public:
    struct Request {
        WritingType writingType = WritingType::academicPaper;
        // The whole draft, notes as paragraphs of their own; whole also for a
        // section reading.
        QString draftBody;
        std::optional<QString> objective;
        std::optional<QString> recipientContext;
        // An earlier reading of this same text to re-read against.
        std::optional<CritiqueAnchor> anchor;
        std::optional<QString> recentDiscussion;
        std::optional<QString> briefContext;
        std::optional<qint64> wordLimit;
        QList<BriefChecklist::RubricCriterion> rubricCriteria;
        // Best first.
        QStringList rubricLevels;
        bool includeMechanics = false;
        std::optional<CritiqueSectionScope> sectionScope;
        std::optional<QString> sectionBudgetLine;

        friend bool operator==(const Request &, const Request &) = default;
    };

    explicit CritiqueService(LLMClient &client) : llmClient(&client) { }

    // Starts the call at once. A failed call ends the stream with the
    // client's error and no completion; dropping the stream stops the call.
    std::unique_ptr<PartialStream<CritiquePartial>> stream(const Request &request) const;

    static AnthropicRequest buildRequest(const Request &request);
    static QString systemPrompt(const Request &request);
    // The section's ceiling for a section reading, else the whole-paper one.
    static int findingsCeiling(const Request &request);
    // 6 below 1,625 words (rounded words / 250 under 7), else up to 15.
    static int paperFindingsCeiling(qint64 words);
    // The whole-draft ceiling: by words for a paper, else by paragraphs.
    static int wholeDraftCeiling(const Request &request);
    static qint64 maxTokens(const Request &request);
    // The main text (instructions and the numbered draft) and the tail
    // (section block, earlier reading, discussion).
    static std::pair<QString, QString> userMessage(const Request &request);
    static std::optional<QString> sectionBlock(const Request &request);

    LLMClient *llmClient;
};

} // namespace scrivet
