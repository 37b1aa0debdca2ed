#pragma once

#include "assembly/core/AssemblyReplyPartial.h"
#include "llm/PartialStream.h"
#include "model/conversation/InterviewSpeaker.h"
#include "model/project/AssemblyBlock.h"
#include "model/project/WritingType.h"

#include <QString>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

namespace scrivet {

// What answers the writer's questions about a scaffold in the Assembly room:
// one streamed mentor turn per question.
class AssemblyConversing {
public:
    // Everything the mentor is told for one turn.
    struct Request {
        struct Turn {
            QUuid id;
            InterviewSpeaker speaker = InterviewSpeaker::writer;
            QString text;
            friend bool operator==(const Turn &, const Turn &) = default;
        };
        struct Block {
            AssemblyBlockKind kind = AssemblyBlockKind::prompt;
            std::optional<QString> headerLabel;
            QString content;
            friend bool operator==(const Block &, const Block &) = default;
        };

        // The writer's profile or seed text; may be empty.
        QString writerProfile;
        WritingType writingType = WritingType::studentApplication;
        // Oldest first, including the message being sent.
        std::vector<Turn> priorTurns;
        // The scaffold as it stands, in order.
        std::vector<Block> scaffoldBlocks;

        friend bool operator==(const Request &, const Request &) = default;
    };

    virtual ~AssemblyConversing() = default;

    // Returns at once with the call under way. Failures arrive through the
    // stream after whatever partials came first; dropping the stream stops
    // the call.
    virtual std::unique_ptr<PartialStream<AssemblyReplyPartial>> streamReply(const Request &request) = 0;
};

} // namespace scrivet
