#pragma once

#include "material/core/SiblingPromptMaterial.h"
#include "model/conversation/InterviewTurnSnapshot.h"
#include "model/discovery/DiscoveryHarvest.h"
#include "model/discovery/PinnedNoteSnapshot.h"
#include "model/project/AssemblyBlock.h"
#include "model/project/WritingType.h"

#include <QFuture>
#include <QString>
#include <optional>
#include <vector>

namespace scrivet {

// What turns a prompt's discovery material into the blocks of its scaffold.
class AssemblyBuilding {
public:
    struct Request {
        using PinnedNote = PinnedNoteSnapshot;
        using Turn = InterviewTurnSnapshot;

        // The writer's seed text, as stored; may be empty.
        QString writerProfile;
        WritingType writingType = WritingType::studentApplication;
        std::vector<PinnedNote> pinnedNotes;
        // The discovery interview, oldest first.
        std::vector<Turn> priorTurns;
        std::optional<DiscoveryHarvest> harvest;
        std::vector<SiblingPromptMaterial> siblingMaterial;

        friend bool operator==(const Request &, const Request &) = default;
    };

    // A block as the model proposed it; its source turn is set only when it
    // names a turn of the request.
    using GeneratedBlock = AssemblyBlock::Content;

    virtual ~AssemblyBuilding() = default;

    // The scaffold's blocks in the order of the answer, possibly none. Fails
    // with the model call's LLMError; cancelling the future cancels the call.
    virtual QFuture<std::vector<GeneratedBlock>> buildScaffold(const Request &request) = 0;
};

} // namespace scrivet
