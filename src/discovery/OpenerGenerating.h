#pragma once

#include "discovery/OpenerInput.h"
#include "discovery/OpenerPartial.h"
#include "llm/PartialStream.h"

#include <memory>

namespace scrivet {

// What makes the door's first call: classifying the writer's input and
// streaming the opener.
class OpenerGenerating {
public:
    virtual ~OpenerGenerating() = default;
    // Returns at once with the call under way; every failure arrives through
    // the stream, and dropping the stream stops the call.
    virtual std::unique_ptr<PartialStream<OpenerPartial>> streamOpener(const OpenerInput &input) = 0;
};

} // namespace scrivet
