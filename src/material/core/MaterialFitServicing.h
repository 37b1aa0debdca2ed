#pragma once

#include "material/core/NoteFitResult.h"

#include <QFuture>
#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

namespace scrivet {

// What scores every working note of a project against every prompt of it.
class MaterialFitServicing {
public:
    // One prompt as the service sees it.
    struct PromptInput {
        QUuid id;
        QString text;
        std::optional<qint64> wordLimit;
        friend bool operator==(const PromptInput &, const PromptInput &) = default;
    };

    // One working note as the service sees it.
    struct NoteInput {
        QUuid id;
        QString text;
        // One of the six coverage dimensions' raw values, or none.
        std::optional<QString> dimension;
        // From 0 to 1.
        std::optional<double> surpriseScore;
        friend bool operator==(const NoteInput &, const NoteInput &) = default;
    };

    virtual ~MaterialFitServicing() = default;

    // One result per note sent, in the order sent; nothing is sent (and the
    // result is empty) without prompts or notes. Fails with the model call's
    // error: read it with MaterialFitError::fromFailure. Cancelling the future
    // cancels the call.
    virtual QFuture<std::vector<NoteFitResult>> scoreFits(const std::optional<QString> &objective,
                                                          const std::vector<PromptInput> &prompts,
                                                          const std::vector<NoteInput> &notes) = 0;
};

} // namespace scrivet
