#pragma once

#include "model/project/Mode.h"
#include "model/project/WritingType.h"

#include <QFuture>
#include <QString>

namespace scrivet {

// What resolves the rhetorical mode of an ambiguous piece.
class DiscoveryPreludeResolving {
public:
    virtual ~DiscoveryPreludeResolving() = default;

    // Narrative, analytical or transactional, from the writer's answer to the
    // prelude question. Fails with DiscoveryPreludeError (a failure of the
    // model call arrives as its LLMError: see DiscoveryPreludeError::fromFailure).
    // Cancelling the future cancels the call.
    virtual QFuture<Mode> resolveMode(WritingType type, const QString &answer) = 0;
};

} // namespace scrivet
