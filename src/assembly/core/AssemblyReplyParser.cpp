#include "assembly/core/AssemblyReplyParser.h"

namespace scrivet {

std::vector<AssemblyReplyPartial> AssemblyReplyParser::complete()
{
    std::vector<AssemblyReplyPartial> out;
    if (!close(out))
        return out;
    passWholeTextAsReply(out);
    out.push_back(AssemblyReplyPartial::completed());
    return out;
}

} // namespace scrivet
