#pragma once

#include "composition/services/ReviewPartial.h"
#include "llm/PartialStream.h"
#include "model/project/WritingType.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace scrivet {

// What runs the review pass: an editing pass over the whole draft driven by
// the writer's notes, answered as a list of paragraph changes.
class CompositionReviewing {
public:
    struct Request {
        struct Paragraph {
            // 0-based; the model sees orderIndex + 1.
            qint64 orderIndex = 0;
            QString content;
            friend bool operator==(const Paragraph &, const Paragraph &) = default;
        };
        struct Note {
            // The flagged passage; absent or empty for a note about the
            // whole draft.
            std::optional<QString> excerpt;
            // May be empty.
            QString text;
            friend bool operator==(const Note &, const Note &) = default;
        };

        // The writer's seed text; may be empty.
        QString writerProfile;
        WritingType writingType = WritingType::studentApplication;
        std::vector<Paragraph> draftParagraphs;
        std::vector<Note> notes;
        std::optional<QString> voiceBrief;

        friend bool operator==(const Request &, const Request &) = default;
    };

    virtual ~CompositionReviewing() = default;

    // Returns at once with the call under way. Failures arrive through the
    // stream (no change list then); dropping the stream stops the call.
    virtual std::unique_ptr<PartialStream<ReviewPartial>> streamReview(const Request &request) = 0;
};

} // namespace scrivet
