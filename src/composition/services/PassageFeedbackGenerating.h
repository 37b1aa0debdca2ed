#pragma once

#include "critique/engine/ParsedFinding.h"
#include "model/project/WritingType.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <optional>

namespace scrivet {

// What reads one passage the writer highlighted and answers with findings.
class PassageFeedbackGenerating {
public:
    virtual ~PassageFeedbackGenerating() = default;

    // The findings in the reply's order; none is not an error. `passage` is
    // trimmed; `note` is trimmed and absent when empty. Fails with the model
    // call's LLMError; cancelling the future cancels the call.
    virtual QFuture<QList<ParsedFinding>> generatePassageFeedback(WritingType writingType, const QString &passage,
                                                                  const std::optional<QString> &note) = 0;
};

} // namespace scrivet
