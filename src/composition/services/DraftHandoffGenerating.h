#pragma once

#include "model/discovery/DiscoveryHarvest.h"
#include "model/project/WritingType.h"

#include <QFuture>
#include <QString>
#include <optional>
#include <vector>

namespace scrivet {

// What writes the mentor's short note that goes with a generated draft.
class DraftHandoffGenerating {
public:
    struct Request {
        struct Paragraph {
            // 0-based; the model sees orderIndex + 1.
            qint64 orderIndex = 0;
            QString content;
            friend bool operator==(const Paragraph &, const Paragraph &) = default;
        };

        WritingType writingType = WritingType::studentApplication;
        // The writer's seed text for the piece.
        QString writerProfile;
        // The draft just generated.
        std::vector<Paragraph> draftParagraphs;
        std::optional<DiscoveryHarvest> harvest;

        friend bool operator==(const Request &, const Request &) = default;
    };

    virtual ~DraftHandoffGenerating() = default;

    // The note, trimmed; none when the reply holds no text. Fails with the
    // model call's LLMError; cancelling the future cancels the call.
    virtual QFuture<std::optional<QString>> generateHandoff(const Request &request) = 0;
};

} // namespace scrivet
