#pragma once

#include "material/core/SiblingPromptMaterial.h"
#include "model/conversation/InterviewSpeaker.h"
#include "model/discovery/CoverageDimension.h"
#include "model/discovery/DiscoveryHarvest.h"
#include "model/project/WritingType.h"

#include <QFuture>
#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

namespace scrivet {

// What writes a first draft (or a re-draft) from the discovery material.
class DraftGenerating {
public:
    struct Request {
        struct PinnedNote {
            QUuid id;
            QString text;
            std::optional<CoverageDimension> dimension;
            friend bool operator==(const PinnedNote &, const PinnedNote &) = default;
        };
        struct Turn {
            QUuid id;
            InterviewSpeaker speaker = InterviewSpeaker::writer;
            QString text;
            friend bool operator==(const Turn &, const Turn &) = default;
        };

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
