#pragma once

#include "llm/AnthropicRequest.h"
#include "llm/AnthropicResponse.h"
#include "llm/LLMError.h"

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>
#include <optional>

// The rules by which ClaudeCLITransport turns a request into the tool's
// arguments and prompt and reads the tool's output, shared with the stream
// parser and the tests.
namespace scrivet::detail::claudeCLI {

QStringList arguments(const AnthropicRequest &request, bool streamed);
// The text written to the tool's standard input.
QString prompt(const AnthropicRequest &request);
// The request's `timeout`, else the default limit.
double timeLimit(const AnthropicRequest &request);
// The response in the output of a whole run. Throws LLMError.
AnthropicResponse parseResult(const QByteArray &output, const QString &model);
std::optional<AnthropicResponse::Usage> parseUsage(const std::optional<QJsonObject> &usage);
// The error a result object reports ("is_error" true), else nothing.
std::optional<LLMError> resultError(const QJsonObject &result);

} // namespace scrivet::detail::claudeCLI
