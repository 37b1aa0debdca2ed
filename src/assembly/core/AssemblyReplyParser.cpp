/*
 * Ends the parse of a mentor's answer: the check in `complete` lets the closing steps through
 * once, with the completed event last.
 */
#include "assembly/core/AssemblyReplyParser.h"

namespace scrivet {

std::vector<AssemblyReplyPartial> AssemblyReplyParser::finish()
{
    std::vector<AssemblyReplyPartial> out;
    complete(out);
    return out;
}

void AssemblyReplyParser::complete(std::vector<AssemblyReplyPartial> &out)
{
    if (!close(out))
        return;
    passWholeTextAsReply(out);
    out.push_back(AssemblyReplyPartial::completed());
}

} // namespace scrivet
