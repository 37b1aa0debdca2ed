#pragma once

#include "model/discovery/ProjectContext.h"
#include "model/discovery/QualitySignal.h"

#include <QFuture>
#include <QString>

namespace scrivet {

// What judges the writer's latest turn of the discovery interview and routes
// the mentor's next one.
class PerTurnQualityEvaluating {
public:
    virtual ~PerTurnQualityEvaluating() = default;

    // The signal for the writer's turn `writerTurn`, the `turnIndex`th writer
    // turn of the interview counting from 0. Fails with PerTurnQualityError
    // (a failure of the model call arrives as its LLMError: see
    // PerTurnQualityError::fromFailure). Cancelling the future cancels the
    // call.
    virtual QFuture<QualitySignal> evaluateTurn(const ProjectContext &context, const QString &writerTurn,
                                                qint64 turnIndex) = 0;
};

} // namespace scrivet
