#pragma once

#include "model/project/WritingType.h"

#include <QFuture>
#include <QString>
#include <optional>

namespace scrivet {

// What writes the mentor's unasked-for note for a writer stuck on a
// paragraph.
class AmbientFeedbackGenerating {
public:
    // The five values of one note, in the order the request shows them.
    struct Request {
        WritingType writingType = WritingType::studentApplication;
        // The editor buffer as it stands.
        QString draft;
        // 0-based; shown to the model counted from 1.
        qint64 paragraphIndex = 0;
        // Absent when the index lies outside the draft.
        std::optional<QString> paragraphText;
        // One sentence about what the writer is doing.
        QString reason;
        friend bool operator==(const Request &, const Request &) = default;
    };

    virtual ~AmbientFeedbackGenerating() = default;

    // The note, trimmed; possibly empty. Fails with the model call's
    // LLMError; cancelling the future cancels the call.
    virtual QFuture<QString> generateAmbientNote(const Request &request) = 0;
};

} // namespace scrivet
