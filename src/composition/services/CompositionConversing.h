#pragma once

#include "composition/services/CompositionReplyPartial.h"
#include "composition/text/ParagraphRange.h"
#include "llm/PartialStream.h"
#include "model/conversation/InterviewSpeaker.h"
#include "model/project/WritingType.h"

#include <QFuture>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

namespace scrivet {

// What answers the writer in the composition room's margin: one streamed
// mentor turn, and the one-line intent of a redraft about to be asked for.
class CompositionConversing {
public:
    // Everything the mentor is told for one turn.
    struct Request {
        struct Turn {
            QUuid id;
            InterviewSpeaker speaker = InterviewSpeaker::writer;
            QString text;
            // The passage the writer flagged with this turn.
            std::optional<QString> quotedExcerpt;
            // The flagged passage no longer occurs in the draft.
            bool excerptNoLongerInDraft = false;
            friend bool operator==(const Turn &, const Turn &) = default;
        };
        struct Paragraph {
            // 0-based; the model sees orderIndex + 1.
            qint64 orderIndex = 0;
            QString content;
            friend bool operator==(const Paragraph &, const Paragraph &) = default;
        };
        // Only for academic papers.
        struct AcademicContext {
            // What the assignment brief says about the limit, the rubric and
            // key terms.
            std::optional<QString> briefBlock;
            std::optional<qint64> wordLimit;
            friend bool operator==(const AcademicContext &, const AcademicContext &) = default;
        };

        // Free text about the writer and the piece; may be empty.
        QString writerProfile;
        WritingType writingType = WritingType::studentApplication;
        // Oldest first, including the message being sent.
        std::vector<Turn> priorTurns;
        std::vector<Paragraph> draftParagraphs;
        bool draftChangedSinceLastReply = false;
        // The passage under discussion ("revise this").
        std::optional<QString> revisionTarget;
        bool revisionRequested = false;
        // 1-based numbers of a redraft the writer confirmed.
        std::optional<ParagraphRange> requestedParagraphs;
        bool writeWithMe = false;
        std::optional<QString> critiqueContext;
        std::optional<QString> voiceBrief;
        std::optional<AcademicContext> academic;

        friend bool operator==(const Request &, const Request &) = default;
    };

    virtual ~CompositionConversing() = default;

    // Returns at once with the call under way. Failures arrive through the
    // stream after whatever partials came first; dropping the stream stops
    // the call.
    virtual std::unique_ptr<PartialStream<CompositionReplyPartial>> streamReply(const Request &request) = 0;

    // One line saying what the redraft of `part` should do, drawn from
    // `turns` (in the order given); none when the conversation gives no
    // direction or the answer is unusable. Fails with the model call's
    // LLMError; cancelling the future cancels the call.
    virtual QFuture<std::optional<QString>> inferRedraftIntent(WritingType writingType, const QString &part,
                                                               const std::vector<Request::Turn> &turns) = 0;
};

} // namespace scrivet
