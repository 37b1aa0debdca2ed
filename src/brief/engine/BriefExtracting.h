#pragma once

#include "model/brief/BriefChecklist.h"
#include "model/brief/BriefRole.h"

#include <QFuture>
#include <QString>

namespace scrivet {

// Reads one brief document's checklist. Fails with
// BriefExtractionService::ExtractionError or LLMError; cancelling the future
// stops the model call.
class BriefExtracting {
public:
    virtual ~BriefExtracting() = default;
    virtual QFuture<BriefChecklist> extractChecklist(BriefRole role, const QString &title, const QString &text) = 0;
};

} // namespace scrivet
