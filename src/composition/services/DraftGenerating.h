#pragma once

#include "material/core/SiblingPromptMaterial.h"
#include "model/conversation/InterviewTurnSnapshot.h"
#include "model/discovery/DiscoveryHarvest.h"
#include "model/discovery/PinnedNoteSnapshot.h"
#include "model/project/WritingType.h"

#include <QFuture>
#include <QString>
#include <optional>
#include <vector>

namespace scrivet {

// What writes a first draft (or a re-draft) from the discovery material.
class DraftGenerating {
public:
    struct Request {
        using PinnedNote = PinnedNoteSnapshot;
        using Turn = InterviewTurnSnapshot;

        // The writer's seed text for the piece.
        QString writerProfile;
        WritingType writingType = WritingType::studentApplication;
        std::vector<PinnedNote> pinnedNotes;
        // The discovery interview, oldest first.
        std::vector<Turn> priorTurns;
        std::optional<DiscoveryHarvest> harvest;
        // The writer's own register on the rarity scale; none turns the
        // register check off.
        std::optional<double> registerBaseline;
        // Collected on the main thread when the request is built.
        std::vector<SiblingPromptMaterial> siblingMaterial;
        std::optional<QString> voiceBrief;

        friend bool operator==(const Request &, const Request &) = default;
    };

    struct GeneratedParagraph {
        // Trimmed, never empty.
        QString content;
        friend bool operator==(const GeneratedParagraph &, const GeneratedParagraph &) = default;
    };

    virtual ~DraftGenerating() = default;

    // The draft's paragraphs in reading order, never empty. Fails with the
    // first LLMError of any attempt, or with `DraftGenerationError` when no
    // attempt gave a paragraph; cancelling the future cancels the call.
    virtual QFuture<std::vector<GeneratedParagraph>> generateDraft(const Request &request) = 0;
};

} // namespace scrivet
