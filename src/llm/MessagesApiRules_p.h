#pragma once

#include "llm/AnthropicRequest.h"
#include "llm/AnthropicStreamEvent.h"
#include "llm/HttpsExchange.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

// The Messages API's wire rules, shared by the HTTPS calls and forwarded by
// LLMClient's statics of the same names.
namespace scrivet::detail::messagesApi {

// `request` as the Messages API accepts it: a conversation that begins with
// an assistant turn (a stored opener, say) gets a short user turn before it,
// since every request must begin with a user message. Either route sends
// what this returns, so both see the same conversation.
AnthropicRequest openingWithUser(const AnthropicRequest &request);
// The text of that user turn.
QString conversationOpening();

// The Messages API request for `request`, sent with `apiKey`. Throws
// LLMError: `unauthorized` for a key holding a control character,
// `decodingFailed` when the body cannot be written.
MessagesHttpRequest makeURLRequest(const QUrl &baseURL, const AnthropicRequest &request, const QString &apiKey);
// Passes a 2xx status; otherwise throws the LLMError the status maps to,
// with the server's message. No status means the answer was not HTTP.
void checkHTTPResponse(const QByteArray &body, std::optional<int> status);
// One server-sent event as a stream event, or absent when there is nothing
// to deliver. Throws the LLMError of an "error" event.
std::optional<AnthropicStreamEvent> decodeStreamEvent(const std::optional<QString> &event,
                                                      const std::optional<QString> &data);

} // namespace scrivet::detail::messagesApi
