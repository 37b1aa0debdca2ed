#pragma once

#include "llm/AnthropicRequest.h"
#include "llm/AnthropicResponse.h"
#include "llm/LLMStream.h"

#include <QFuture>

namespace scrivet {

// A way of carrying a model call other than the client's own HTTPS route,
// such as the command-line tool. Failures are LLMError values: held by the
// future of a whole reply, or ending the stream.
class LLMRoute {
public:
    virtual ~LLMRoute() = default;
    // A whole reply; cancelling the returned future stops the call.
    virtual QFuture<AnthropicResponse> sendMessage(const AnthropicRequest &request) = 0;
    // Starts a streamed reply at once and feeds it; stops when the feed
    // reports termination.
    virtual void streamMessage(const AnthropicRequest &request, LLMStreamFeed feed) = 0;
};

} // namespace scrivet
