#pragma once

#include "assembly/core/AssemblyReplyPartial.h"
#include "discovery/TaggedReplyReader_p.h"

#include <vector>

namespace scrivet {

// Reads the mentor's streamed answer about the scaffold one delivery of
// events at a time: the delivery's text is passed on, and the first <reply>
// element once it is complete. The search resumes where the last one
// stopped, so an answer costs time linear in its length however finely it
// was cut. An answer without a complete element gives its whole trimmed
// text as the reply, when there is any. A message stop ends the parse with
// the final steps; events after the end are ignored.
class AssemblyReplyParser final : public detail::TaggedReplyReader<AssemblyReplyPartial> {
public:
    // The final steps of an answer that ended without a message stop;
    // nothing when the parse had already ended.
    std::vector<AssemblyReplyPartial> finish();

private:
    void complete(std::vector<AssemblyReplyPartial> &out) override;
};

} // namespace scrivet
