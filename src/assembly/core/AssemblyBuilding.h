#pragma once

#include "material/core/SiblingPromptMaterial.h"
#include "model/conversation/InterviewTurnSnapshot.h"
#include "model/discovery/DiscoveryHarvest.h"
#include "model/discovery/PinnedNoteSnapshot.h"
#include "model/project/AssemblyBlock.h"
#include "model/project/WritingType.h"

#include <QFuture>
#include <QString>
#include <QUuid>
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

    struct GeneratedBlock {
        AssemblyBlockKind kind = AssemblyBlockKind::prompt;
        QString content;
        std::optional<QString> headerLabel;
        std::optional<QString> placeholderHint;
        std::optional<QString> sourceLabel;
        // Set only when it names a turn of the request.
        std::optional<QUuid> sourceTurnID;
        friend bool operator==(const GeneratedBlock &, const GeneratedBlock &) = default;
    };

    virtual ~AssemblyBuilding() = default;

    // The scaffold's blocks in the order of the answer, possibly none. Fails
    // with the model call's LLMError; cancelling the future cancels the call.
    virtual QFuture<std::vector<GeneratedBlock>> buildScaffold(const Request &request) = 0;
};

} // namespace scrivet
