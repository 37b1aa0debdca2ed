#pragma once

#include "model/conversation/InterviewSpeaker.h"
#include "model/discovery/CoverageDimension.h"

#include <QFuture>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>
#include <vector>

namespace scrivet {

// What draws working notes, fragments of the writer's own material, from the
// discovery interview.
class WorkingNotesExtracting {
public:
    struct Request {
        struct Turn {
            // Shown to the model and matched against its answer.
            QUuid id;
            InterviewSpeaker speaker = InterviewSpeaker::writer;
            QString text;
            friend bool operator==(const Turn &, const Turn &) = default;
        };

        // In conversation order.
        std::vector<Turn> turns;
        // The dimensions no working note covers yet, in the order to name them.
        std::vector<CoverageDimension> openDimensions;
        // Fragments the mentor flagged as central to the piece.
        QStringList elevatedFragments;
        friend bool operator==(const Request &, const Request &) = default;
    };

    // One proposed note.
    struct Extracted {
        // Trimmed, never empty.
        QString text;
        // None when the model named no dimension of the vocabulary.
        std::optional<CoverageDimension> dimension;
        // The id of one of the request's turns, when the model named one.
        std::optional<QUuid> sourceTurnIDHint;
        // From 0 to 1; none when the model gave no number.
        std::optional<double> surprise;
        friend bool operator==(const Extracted &, const Extracted &) = default;
    };

    virtual ~WorkingNotesExtracting() = default;

    // The notes in the reply's order, possibly none. Fails with the model
    // call's LLMError, unchanged; cancelling the future cancels the call.
    virtual QFuture<std::vector<Extracted>> extractNotes(const Request &request) = 0;
};

} // namespace scrivet
